#pragma once

#include "Model/Segment.h"

#include <QList>
#include <QWidget>

#include <functional>

class CapsuleButton;
class CollectedWords;
class IconButton;
class RevealedLines;
class ReviewWordButton;
class RoleLabel;

// One line of the review tab: its English as word buttons that wrap like running text (a click
// collects the word into the vocabulary book or takes it out), a button that reads the line
// aloud, and its translation hidden behind "想一想意思，点击对答案" until revealed; a click on
// the revealed translation hides it again. Lines spoken in Chinese never come here.
class ReviewSegmentRow : public QWidget {
    Q_OBJECT

public:
    using Pronounce = std::function<void(const QString &)>;

    // `words` and `revealed` belong to the host (one of each for all rows of a conversation).
    // `pronounce` speaks the line (the shared pronouncer unless a test gives another).
    ReviewSegmentRow(const Segment &segment, const QString &recordTitle, CollectedWords &words, RevealedLines &revealed,
                     QWidget *parent = nullptr, Pronounce pronounce = {});

    const Segment &segment() const { return m_segment; }
    QList<ReviewWordButton *> wordButtons() const { return m_buttons; }
    IconButton *pronounceButton() const { return m_pronounce; }
    // Absent when the line has no translation.
    CapsuleButton *revealButton() const { return m_revealButton; }
    RoleLabel *translation() const { return m_translation; }
    bool isRevealed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshSaved();
    void showReveal();

    Segment m_segment;
    QString m_recordTitle;
    CollectedWords &m_words;
    RevealedLines &m_revealed;
    Pronounce m_say;
    QList<ReviewWordButton *> m_buttons;
    IconButton *m_pronounce;
    CapsuleButton *m_revealButton = nullptr;
    RoleLabel *m_translation = nullptr;
};
