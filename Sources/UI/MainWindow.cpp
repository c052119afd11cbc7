/*
 * Builds the content view as the central widget, gives it a transcript list, and reports close
 * attempts instead of closing.
 */
#include "UI/MainWindow.h"

#include "UI/Live/TranscriptList.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/SheetHost.h"

#include <QCloseEvent>

MainWindow::MainWindow(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("闻澜"));
    m_content = new ContentView(controller, settings, desktop, this);
    setCentralWidget(m_content);
    // The transcript list is created after the content view, since it is built from that view and
    // the controller.
    m_content->setTranscriptList(new TranscriptList(*m_content, controller));
    resize(520, 640);
}

QDialog *MainWindow::sheet() const
{
    return m_content->sheetHost()->current();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open; the handler of closeRequested decides whether to
    // hide it or quit.
    event->ignore();
    emit closeRequested();
}
