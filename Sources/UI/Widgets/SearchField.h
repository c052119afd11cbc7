#pragma once

#include <QLineEdit>

// The conversations' search field: its placeholder says what it searches, and a screen reader
// reads it, and its clear button, by a name, since a placeholder is only read as a description.
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);
};
