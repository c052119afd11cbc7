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

    // Opening, it stands centred over its window, every time, and follows the window while open.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_followed; // the window it stands over
};
