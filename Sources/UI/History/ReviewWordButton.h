#pragma once

#include <QAbstractButton>

// One token of a review line: serif 15 text, `accent` on a soft rounded patch when the word is in
// the vocabulary book, `ink` otherwise. Its help says what a click does; a token that is not a
// word has none and a click on it does nothing.
class ReviewWordButton : public QAbstractButton {
    Q_OBJECT

public:
    ReviewWordButton(const QString &token, bool word, QWidget *parent = nullptr);

    bool isWord() const { return m_word; }
    bool saved() const { return m_saved; }
    void setSaved(bool saved);

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_word;
    bool m_saved = false;
    QSize m_size; // measured once: the text and font never change
};
