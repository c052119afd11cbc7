#pragma once

#include <QDialog>
#include <QMainWindow>

class ContentView;
class DesktopLinks;
class SessionController;
class Settings;

// The main window "闻澜" (object name "main", 520 × 640): the menu bar of the application's
// commands over the content view.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent = nullptr);

    ContentView &content() const { return *m_content; }
    // The sheet now shown, if any.
    QDialog *sheet() const;

signals:
    // The user closed the window; the application decides whether that hides it or quits.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ContentView *m_content;
};
