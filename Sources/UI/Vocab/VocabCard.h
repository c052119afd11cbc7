#pragma once

#include "Model/VocabItem.h"

#include <QWidget>

#include <functional>

class IconButton;

// One entry of the vocabulary book: the word with its pronounce and delete buttons, the sentence
// it was heard in with the word emphasised, the sentence's translation, where and when it came.
// An entry never changes, so a card is built once. Delete removes the entry whose card holds the
// focus; Up and Down ask for the card above or below.
class VocabCard : public QWidget {
    Q_OBJECT

public:
    VocabCard(const VocabItem &item, QWidget *parent = nullptr);

    QUuid id() const { return m_item.id; }
    const VocabItem &item() const { return m_item; }
    IconButton *pronounceButton() const { return m_pronounce; }
    IconButton *deleteButton() const { return m_delete; }

    // "<title> · <medium date>" in the user's locale.
    static QString originText(const VocabItem &item, const QLocale &locale);
    // What a screen reader reads of the card beside its word: the sentence, then its translation.
    static QString sentencesText(const VocabItem &item);

signals:
    void pronounceRequested(const QString &word);
    void deleteRequested(const QUuid &id);
    // Up (-1) or Down (+1) on the card.
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VocabItem m_item;
    IconButton *m_pronounce;
    IconButton *m_delete;
};
