#pragma once

#include <QWidget>

class QLabel;
class SessionController;

// Stands in for the live transcript list until it lands: the newest lines of the conversation in
// plain text (English, then its Chinese), with the partial line under them.
class LivePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit LivePlaceholder(SessionController &controller, QWidget *parent = nullptr);

    QString text() const;
    // The live list's text scale ("mainFontScale").
    void setFontScale(double scale);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyColours();

    SessionController &m_controller;
    QLabel *m_lines;
};
