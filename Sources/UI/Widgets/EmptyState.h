#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A centred empty state: an optional figure (a symbol, or a widget such as the mascot), a title
// in `ink` and a message in `muted`.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const QString &title, const QString &message, QWidget *parent = nullptr);

    // Puts `figure` above the title (the empty state takes it over).
    void setFigure(QWidget *figure);
    QString title() const;
    QString message() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    QVBoxLayout *m_layout;
    QLabel *m_title;
    QLabel *m_message;
    QWidget *m_figure = nullptr;
};
