#pragma once

#include "UI/Settings/InfoSheet.h"

#include <QList>

class QLabel;

// The usage guide "使用指南" (560 × 520): five titled sections of text, not selectable.
class HelpView : public InfoSheet {
    Q_OBJECT

public:
    // `scrollToSection` is the section shown at the top when the sheet opens (an index into
    // HelpText::sections(); the translation settings open it at HelpText::translationSection).
    explicit HelpView(QWidget *parent, int scrollToSection = 0);

    // The title label of each section.
    const QList<QLabel *> &sectionTitles() const { return m_titles; }
    const QList<QLabel *> &sectionBodies() const { return m_bodies; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_scrollToSection;
    QList<QLabel *> m_titles;
    QList<QLabel *> m_bodies;
};
