#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;

// A sheet of the main window: a window-modal dialog of fixed size, opened with open(). Closing it
// in any way (its button, Escape, the window manager) finishes it, which its host turns into its
// flag going false. The sheet's default button takes Return.
class SheetDialog : public QDialog {
    Q_OBJECT

public:
    SheetDialog(const QString &title, QSize size, QWidget *parent);

    // A button that closes the sheet, made the default (Return) button.
    QPushButton *makeCloseButton(const QString &text, QWidget *parent);

    // Opening, it stands centred over its window, every time, and follows the window while open;
    // dragged away from the centre, it keeps that place beside the window as the window moves.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_followed; // the window it stands over
    QPoint m_offset;              // its centre from the window's, where the user dragged it
    QRect m_placed;               // where it was last put, and its window then
    QRect m_windowAt;
};
