#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class SessionController;

// The main window "闻澜" (object name "main"). Shows the controller's state with the conversation
// buttons for now, and presents the onboarding, guide, privacy and diagnostics sheets while the
// controller's flags ask for them, clearing each flag when its sheet closes.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(SessionController &controller, QWidget *parent = nullptr);

    // The sheet now shown, if any.
    QDialog *sheet() const { return m_sheet; }

signals:
    // The user closed the window; the application decides whether that hides it or quits.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateContent();
    void bindSheet(bool (SessionController::*flag)() const, void (SessionController::*setFlag)(bool),
                   void (SessionController::*changed)(), std::function<QDialog *()> make);

    SessionController &m_controller;
    QLabel *m_state = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_pause = nullptr;
    QPointer<QDialog> m_sheet;
};
