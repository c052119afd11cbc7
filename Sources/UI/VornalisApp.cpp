#include "UI/VornalisApp.h"

#include "App/ExitDeadline.h"
#include "App/FeedbackComposer.h"
#include "App/ProductionSessionServices.h"
#include "App/SessionController.h"
#include "App/UpdateController.h"
#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DataFolderLock.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/FreedMemory.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Core/Settings.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/SingleInstance.h"
#include "Platform/Desktop/TerminationSignals.h"
#include "Platform/Desktop/X11PlatformChoice.h"
#include "Platform/Speech/SpeechAnalyzer.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Translate/TranslationTaskBinder.h"
#include "UI/AppCommands.h"
#include "UI/AppLanguage.h"
#include "UI/LaunchWaitDialog.h"
#include "UI/MainWindow.h"
#include "UI/MenuBarContent.h"
#include "UI/MenuBarIcon.h"
#include "UI/Overlay/WidgetOverlayWindowController.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Theme/Appearance.h"
#include "UI/UpdateDialogs.h"
#include "UI/WidgetMainWindowSnapshot.h"
#include "UI/Widgets/FileSavePanel.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/NoticingDesktopLinks.h"
#include "UI/Widgets/WindowPlacement.h"

#include <QApplication>
#include <QCoroSignal>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Only a copy that holds the data folder has been handed over to. A program that holds the name
// and says yes to anything, or a copy that itself waits for the folder, leaves this launch to run,
// or to wait on screen for the copy that holds the folder.
bool handedOverToHolder(qint64 answeredBy, DataFolderLock &lock)
{
    const DataFolderLock::State state = lock.tryHold();
    if (state == DataFolderLock::State::held) {
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ 会话总线上回应的程序不是在运行的闻澜：没有闻澜在使用数据文件夹，照常启动"));
        return false;
    }
    // Where nobody can lock the folder the answer is all there is to go by.
    const qint64 holder = state == DataFolderLock::State::heldElsewhere ? lock.holder() : 0;
    if (answeredBy > 0 && holder > 0 && holder != answeredBy) {
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ 会话总线上回应的程序（进程 %1）不是使用数据文件夹的闻澜（进程 %2）")
                .arg(answeredBy)
                .arg(holder));
        return false;
    }
    DiagnosticsLog::shared().log(QStringLiteral("已有一个闻澜在运行，已把它的窗口带到前面"));
    return true;
}

} // namespace

VornalisApp::VornalisApp(SessionServices services, UpdateController &updates, DesktopLinks &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(std::make_unique<NoticingDesktopLinks>(desktop, [this]() -> QWidget * { return m_mainWindow.get(); }))
    , m_settingsStore(*services.settings)
    , m_clock(*services.clock)
{
    // The one controller, for the life of the process.
    m_controller = std::make_unique<SessionController>(std::move(services));

    // The main window with its commands.
    m_mainWindow = std::make_unique<MainWindow>(*m_controller, m_settingsStore, *m_desktop);
    connect(m_mainWindow.get(), &MainWindow::closeRequested, this, &VornalisApp::mainWindowCloseRequested);
    // The main window's translation task: a session for every configuration the
    // controller sets.
    m_translationTask = std::make_unique<TranslationTaskBinder>(*m_controller->translator());
    connect(m_controller.get(), &SessionController::translationConfigChanged, this,
            [this] { m_translationTask->setConfiguration(m_controller->translationConfig()); });
    m_translationTask->setConfiguration(m_controller->translationConfig());
    m_commands = new AppCommands(m_mainWindow->menuBar(), *m_controller, updates.updater(),
                                 {[this] {
                                      QMessageBox::about(
                                          m_mainWindow.get(), QStringLiteral("关于闻澜"),
                                          QStringLiteral("闻澜 Vornalis %1\n听英文，看中文，全部在这台电脑上完成。")
                                              .arg(AppIdentity::version()));
                                  },
                                  [this] { openSettings(); }, [this] { composeFeedback(); }, [this] { requestQuit(); }},
                                 this);

    // The menu-bar item.
    m_menuBarContent = std::make_unique<MenuBarContent>(
        *m_controller, MenuBarContent::Actions{[this] { openMainWindow(); }, [this] { composeFeedback(); },
                                               [this] { requestQuit(); }});
    m_menuBarIcon = new MenuBarIcon(*m_controller, m_menuBarContent.get(), this);

    // The settings window, on the user defaults alone, over the recognition models on this computer.
    m_settings =
        std::make_unique<SettingsView>(m_settingsStore, [] { return SpeechEngine::shared().installedLocales(); });
    // The diagnostics export asks where to save through the real save panel over the main window.
    m_controller->setSaveDialogFactory([window = QPointer<MainWindow>(m_mainWindow.get())] {
        return std::unique_ptr<SaveDialog>(std::make_unique<FileSavePanel>(window));
    });
    m_controller->setDesktopLinks(m_desktop.get());

    ApplicationActivation::setHandler([self = QPointer<VornalisApp>(this)] {
        if (self)
            self->openMainWindow();
    });
}

VornalisApp::~VornalisApp()
{
    ApplicationActivation::setHandler({});
}

int VornalisApp::run(int argc, char *argv[])
{
    FreedMemory::limitArenas();
    X11PlatformChoice::apply();
    QApplication application(argc, argv);
    QApplication::setApplicationName(AppIdentity::name());
    QApplication::setApplicationDisplayName(AppIdentity::displayName());
    QApplication::setApplicationVersion(AppIdentity::version());
    QApplication::setOrganizationName(AppIdentity::settingsOrganization());
    // The installed desktop entry, which desktops match the windows with (on X11 also by WM_CLASS,
    // the application name).
    QApplication::setDesktopFileName(QStringLiteral("org.vornalis.Vornalis"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/org.vornalis.Vornalis.svg")));
    // A second copy would share the data and raw recordings of the first: it shows the first's
    // window instead, before it reads or cleans up anything.
    SingleInstance instance(AppIdentity::bundleIdentifier());
    const SingleInstance::Claim claim = instance.claim();
    DataFolderLock dataLock(DataRoot::path());
    if (claim == SingleInstance::Claim::handedOver && handedOverToHolder(instance.answeredBy(), dataLock))
        return 0;
    // Closing the last window is not quitting: the menu-bar item stays, and a
    // quit must first end a running conversation.
    QApplication::setQuitOnLastWindowClosed(false);
    AppLanguage::install(application);
    // The views' transitions move (tests and the gallery leave them at their end states).
    FrameTicker::shared().setMotion(true);
    // The palette and shapes of every window, Qt's standard widgets included.
    Appearance::install();
    TerminationSignals termination;
    // A copy on another bus (another desktop session of this user), one that is quitting or one
    // that does not answer still holds the data folder: this launch says so and waits for it.
    const auto reason = claim == SingleInstance::Claim::unanswered ? LaunchWaitDialog::Reason::notAnswering
                                                                   : LaunchWaitDialog::Reason::dataInUse;
    if (!LaunchWaitDialog::untilHeld(dataLock, reason, termination))
        return 0;
    if (claim == SingleInstance::Claim::unanswered || claim == SingleInstance::Claim::handedOver)
        instance.takeName();
    if (!dataLock.folderLocked())
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ 数据文件夹无法加锁，无法确认别的电脑上是否有另一个闻澜在使用它%1")
                .arg(dataLock.isHeld() ? QString() : QStringLiteral("（这台电脑上的也无法确认）")));

    // The update dialogs must be in place before the menus first ask for the
    // shared controller.
    UpdateController::setSharedUserInterface(new UpdateDialogs);
    // Automation's snapshot draws the real window.
    MainWindowSnapshot::setShared(std::make_unique<WidgetMainWindowSnapshot>());
    Settings settings;
    SessionServices services = productionSessionServices(RealClock::shared(), settings);
    services.makeOverlay = [&settings] { return std::make_unique<WidgetOverlayWindowController>(settings); };
    VornalisApp app(std::move(services), UpdateController::shared(), DesktopLinks::system());
    connect(&termination, &TerminationSignals::received, &app, &VornalisApp::requestQuit);
    app.m_controller->noteDataFolderLock(dataLock.folderLocked());
    // A launch from now on waits for this copy to end instead of being handed to it.
    connect(&app, &VornalisApp::quitting, &instance, &SingleInstance::release);
    // exit, not quit: quit would first ask the main window to close, which only
    // hides it.
    connect(&app, &VornalisApp::quitReady, &application, [&app] {
        // What kept the conversation from ending may keep the process from ending too.
        if (app.quitTimedOut())
            ExitDeadline::arm(5.0); // enough for the windows and files to close
        QCoreApplication::exit(0);
    });
    app.openMainWindow();
    // The first conversation after an install must not wait for the recogniser's dictionary.
    (void)QtConcurrent::run([locale = settings.sourceLocaleID()] { SpeechEngine::shared().prepare(locale); });
    const int status = QApplication::exec();
    // A conversation that could not end in time may leave recognisers decoding: they stop
    // before the static objects they use are destroyed.
    SpeechAnalyzer::stopAllWorkers(2.0);
    return status;
}

void VornalisApp::openMainWindow()
{
    MainWindow *window = m_mainWindow.get();
    if (!m_mainWindowPlaced) {
        m_mainWindowPlaced = true;
        WindowPlacement::fit(*window);
    }
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void VornalisApp::openSettings()
{
    if (!m_settingsPlaced) {
        m_settingsPlaced = true;
        WindowPlacement::fit(*m_settings);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void VornalisApp::composeFeedback()
{
    FeedbackComposer::compose(*m_controller, *m_desktop);
}

void VornalisApp::mainWindowCloseRequested()
{
    // With a tray the application lives on in the menu-bar item; without one, the
    // window is the only way back in, so closing it quits.
    if (MenuBarIcon::trayAvailable())
        m_mainWindow->hide();
    else
        requestQuit();
}

void VornalisApp::requestQuit()
{
    if (m_quitRequested)
        return;
    m_quitRequested = true;
    emit quitting();
    m_controller->prepareToQuit();
    if (m_controller->state() == SessionState::idle && !m_controller->analysisRunning()) {
        finishQuit();
        return;
    }
    if (m_controller->state() != SessionState::idle)
        DiagnosticsLog::shared().log(QStringLiteral("退出前结束正在进行的会话"));
    MainThread::startTask([self = QPointer<VornalisApp>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->stopBeforeQuit();
    });
    MainThread::startTask([self = QPointer<VornalisApp>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->quitAfterLimit();
    });
}

QCoro::Task<> VornalisApp::stopBeforeQuit()
{
    QPointer<VornalisApp> self(this);
    QPointer<SessionController> controller(m_controller.get());
    QCoro::Task<> stop = controller->stop();
    co_await stop;
    // A stop that was already running when the quit came saves on its own: wait
    // for its end.
    while (self && controller && controller->state() != SessionState::idle) {
        auto changed = qCoro(controller.data(), &SessionController::stateChanged);
        co_await changed;
    }
    // Then its audio is archived (the rest of the analysis is skipped); past the
    // limit the raw files stay for the next launch to recover.
    while (self && controller && controller->analysisRunning()) {
        auto finished = qCoro(controller.data(), &SessionController::afterSessionAnalysisFinished);
        co_await finished;
    }
    if (self)
        self->finishQuit();
}

QCoro::Task<> VornalisApp::quitAfterLimit()
{
    QPointer<VornalisApp> self(this);
    QCoro::Task<> wait = m_clock.sleep(quitStopLimit);
    co_await wait;
    if (!self || self->m_quitFinished)
        co_return;
    DiagnosticsLog::shared().log(QStringLiteral("⚠️ 结束会话超时，直接退出"));
    self->m_quitTimedOut = true;
    self->finishQuit();
}

void VornalisApp::finishQuit()
{
    if (m_quitFinished)
        return;
    m_quitFinished = true;
    // From the event loop: the stop that just went idle saves the conversation
    // right after. Then the last chance for what could not be saved before (a
    // full disk that has room again).
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_controller->retryUnsavedSaves();
            emit quitReady();
        },
        Qt::QueuedConnection);
}
