#pragma once

#include "Model/VocabItem.h"

#include <QWidget>

#include <functional>

class IconButton;

// One entry of the vocabulary book: the word with its pronounce and delete buttons, the sentence
// it was heard in with the word emphasised, the sentence's translation, where and when it came.
// An entry never changes, so a card is built once.
class VocabCard : public QWidget {
    Q_OBJECT

public:
    VocabCard(const VocabItem &item, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    IconButton *pronounceButton() const { return m_pronounce; }
    IconButton *deleteButton() const { return m_delete; }

    // "<title> · <medium date>" in the user's locale.
    static QString originText(const VocabItem &item, const QLocale &locale);

signals:
    void pronounceRequested(const QString &word);
    void deleteRequested(const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_id;
    IconButton *m_pronounce;
    IconButton *m_delete;
};
