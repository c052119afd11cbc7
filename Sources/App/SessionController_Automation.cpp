#include "App/SessionController.h"

#include "App/AutomationValues.h"
#include "App/MainWindowSnapshot.h"
#include "App/PermissionCenter.h"
#include "App/UpdateController.h"
#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/PrivateStore.h"
#include "Platform/Core/Settings.h"
#include "Platform/Desktop/DistributedNotificationCenter.h"
#include "Platform/Desktop/LocalNotificationCenter.h"
#include "Platform/Update/Updater.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Commands that another process of the user posts on the session bus, and the in-process request
// to reopen the onboarding.

namespace {

const QString kBasePrefix = QStringLiteral("vornalis.");
const QString kDefaultSnapshotPath = QStringLiteral("/tmp/vornalis_snapshot.png");
constexpr double kSnapshotSettle = 0.4;
// Larger than any screen; a 100000-pixel side would need a picture of many gigabytes.
constexpr int kSnapshotMaxSide = 4096;
// More requests of another command than this within a second are a flood: each still runs, but
// its log lines are held back.
constexpr std::size_t kCommandsPerSecond = 20;

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

// True when `path` exists and belongs to another user: the snapshot leaves such a file alone.
bool ownedByAnotherUser(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

} // namespace

std::optional<QString> SessionController::automationPrefix(const QString &bundleIdentifier, bool automationEnabled)
{
    if (bundleIdentifier.endsWith(QLatin1String(".dev")))
        return QStringLiteral("vornalis.dev.");
    if (automationEnabled)
        return kBasePrefix;
    return std::nullopt;
}

std::optional<QString> SessionController::automationPrefix(const Settings &settings)
{
    // Fixed for the life of the process: a changed setting counts from the next launch.
    static const std::optional<QString> prefix =
        automationPrefix(AppIdentity::bundleIdentifier(), settings.automationEnabled());
    return prefix;
}

void SessionController::onAutomation(const QString &baseName, AutomationHandler handler, FloodGuard guard)
{
    const std::optional<QString> prefix = automationPrefix(*m_services.settings);
    if (!prefix)
        return;
    const QString name = *prefix + baseName.mid(kBasePrefix.size());
    const QString command = baseName.mid(kBasePrefix.size());
    DistributedNotificationCenter::defaultCenter().addObserver(
        name, [self = QPointer<SessionController>(this), command, guard,
               handler = std::move(handler)](const DistributedNotification &notification) {
            const std::optional<QString> target = notification.string(QStringLiteral("target"));
            if (target && *target != QString::number(QCoreApplication::applicationPid()))
                return;
            MainThread::post([self, command, guard, handler, notification] {
                if (!self || guard == FloodGuard::own) {
                    handler(notification);
                    return;
                }
                // Within a flood the request runs all the same, without its lines.
                const bool flooding = self->automationFlooding(command);
                self->m_automationQuiet = flooding;
                handler(notification);
                if (self)
                    self->m_automationQuiet = false;
            });
        });
}

bool SessionController::automationFlooding(const QString &command)
{
    auto [entry, added] = m_commandRates.try_emplace(command, kCommandsPerSecond);
    if (added)
        m_commandBursts.try_emplace(command,
                                    QStringLiteral("自动化: %1 请求过于频繁（每秒超过 %2 次），这一轮不再逐条记录")
                                        .arg(command)
                                        .arg(kCommandsPerSecond));
    AutomationBurst &burst = m_commandBursts.at(command);
    if (!entry->second.heard(now())) {
        burst.ran();
        return false;
    }
    burst.dropped();
    return true;
}

void SessionController::logUnlessQuiet(bool quiet, const QString &message)
{
    if (!quiet)
        log(message);
}

void SessionController::installAutomationHooks()
{
    const QPointer<SessionController> self(this);

    onAutomation(
        QStringLiteral("vornalis.start"),
        [self](const DistributedNotification &n) {
            if (self)
                self->automationStart(n);
        },
        FloodGuard::own);
    onAutomation(
        QStringLiteral("vornalis.stop"),
        [self](const DistributedNotification &) {
            // While a stop runs, or a stopped start still loads, another stop has nothing to do.
            const bool flooded = self && self->lifecycleFlooded();
            if (self && (self->lifecycleBusy() || flooded)
                && (self->m_stopping || self->m_state == SessionState::idle)) {
                self->dropLifecycleRequest();
                return;
            }
            log(QStringLiteral("自动化: stop"));
            if (!self)
                return;
            self->m_lifecycleBurst.ran();
            // Begun now, not from the event loop, so that the next command already sees it running.
            [](QPointer<SessionController> controller) -> QCoro::Task<> {
                if (controller)
                    co_await controller->stop();
            }(self);
        },
        FloodGuard::own);
    onAutomation(QStringLiteral("vornalis.pause"), [self](const DistributedNotification &) {
        logUnlessQuiet(self && self->m_automationQuiet, QStringLiteral("自动化: pause"));
        if (self)
            self->pause();
    });
    onAutomation(QStringLiteral("vornalis.resume"), [self](const DistributedNotification &) {
        logUnlessQuiet(self && self->m_automationQuiet, QStringLiteral("自动化: resume"));
        if (self)
            self->resume();
    });
    onAutomation(QStringLiteral("vornalis.vadcheck"), [self](const DistributedNotification &n) {
        if (self)
            self->automationVadCheck(n);
    });
    onAutomation(
        QStringLiteral("vornalis.review"),
        [self](const DistributedNotification &) {
            if (!self) {
                log(QStringLiteral("自动化: review"));
                return;
            }
            // Each review opens a conversation afresh: paced as open is.
            self->servePaced(&SessionController::m_reviewPace, [](SessionController &controller) {
                log(QStringLiteral("自动化: review"));
                controller.setReviewRequest(controller.reviewRequest() + 1);
            });
        },
        FloodGuard::own);
    onAutomation(QStringLiteral("vornalis.feed"), [self](const DistributedNotification &n) {
        if (self)
            self->automationFeed(n);
    });
    onAutomation(QStringLiteral("vornalis.updatecheck"), [self](const DistributedNotification &) {
        Updater *updater = UpdateController::shared().updater();
        logUnlessQuiet(self && self->m_automationQuiet,
                       QStringLiteral("自动化: updatecheck (feed 已配置=")
                           + (updater ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
        if (updater)
            updater->checkForUpdates();
    });

    // Always on: the settings form asks for the onboarding again.
    LocalNotificationCenter::defaultCenter().addObserver(QString::fromLatin1(vornalisShowOnboarding), [self] {
        MainThread::post([self] {
            if (self)
                self->setOnboardingPage(0);
            if (self)
                self->setShowOnboarding(true);
        });
    });

    onAutomation(QStringLiteral("vornalis.onboarding"), [self](const DistributedNotification &n) {
        const qint64 number = AutomationValues::integer(n.string(QStringLiteral("page"))).value_or(0);
        const int page = static_cast<int>(std::clamp<qint64>(number, INT_MIN, INT_MAX));
        logUnlessQuiet(self && self->m_automationQuiet,
                       QStringLiteral("自动化: onboarding page=") + QString::number(page));
        if (self)
            self->setOnboardingPage(page);
        if (self)
            self->setShowOnboarding(true);
    });
    onAutomation(
        QStringLiteral("vornalis.open"),
        [self](const DistributedNotification &n) {
            if (self)
                self->automationOpen(n.string(QStringLiteral("tab")).value_or(QStringLiteral("readback")));
        },
        FloodGuard::own);
    onAutomation(QStringLiteral("vornalis.snapshot"),
                 [self](const DistributedNotification &n) { automationSnapshot(self, n); });
}

void SessionController::automationStart(const DistributedNotification &notification)
{
    const bool flooded = lifecycleFlooded();
    if (m_state != SessionState::idle)
        return;
    // A superseded start may still be loading its recogniser, or a stop may be saving: one at a
    // time, so that a flood of starts and stops coalesces instead of piling up conversations.
    if (lifecycleBusy() || flooded) {
        dropLifecycleRequest();
        return;
    }
    m_lifecycleBurst.ran();
    const std::optional<QString> source = notification.string(QStringLiteral("source"));
    if (source == QLatin1String("mic"))
        setSource(AudioSource::microphone);
    else if (source == QLatin1String("system"))
        setSource(AudioSource::system);
    else if (source == QLatin1String("both"))
        setSource(AudioSource::both);
    setCaptureDisabled(notification.string(QStringLiteral("capture")) == QLatin1String("0"));
    log(QStringLiteral("自动化: start source=") + rawValue(m_source)
        + (m_captureDisabled ? QStringLiteral(" capture=0") : QString()));
    // Begun now, not from the event loop, so that the next command already sees it running.
    [](QPointer<SessionController> controller) -> QCoro::Task<> {
        if (controller)
            co_await controller->start();
    }(QPointer<SessionController>(this));
}

bool SessionController::lifecycleFlooded()
{
    return m_lifecycleRate.heard(now());
}

void SessionController::dropLifecycleRequest()
{
    m_lifecycleBurst.dropped();
}

void SessionController::automationOpen(const QString &tab)
{
    // Each request opens a conversation afresh: the requests that come while one waits make one,
    // for the newest tab, and a flood opens a few a second instead of one per signal.
    m_openWaiting = tab;
    servePaced(&SessionController::m_openPace, [](SessionController &controller) {
        if (!controller.m_openWaiting)
            return;
        const QString newest = *std::exchange(controller.m_openWaiting, std::nullopt);
        log(QStringLiteral("自动化: open ") + newest);
        controller.setOpenRequest(OpenRequest{newest, controller.openRequest().seq + 1});
    });
}

void SessionController::servePaced(AutomationPace SessionController::*pace,
                                   const std::function<void(SessionController &)> &serve)
{
    const std::optional<double> wait = (this->*pace).request(now());
    if (!wait)
        return;
    MainThread::startTask([self = QPointer<SessionController>(this), wait = *wait, pace, serve]() -> QCoro::Task<> {
        if (self && wait > 0.0) {
            QCoro::Task<> pause = self->m_clock.sleep(wait);
            co_await pause;
        }
        if (!self)
            co_return;
        (self.data()->*pace).served(self->now());
        serve(*self);
    });
}

void SessionController::automationSnapshot(QPointer<SessionController> self,
                                           const DistributedNotification &notification)
{
    const std::optional<double> width = AutomationValues::number(notification.string(QStringLiteral("width")));
    const std::optional<double> height = AutomationValues::number(notification.string(QStringLiteral("height")));
    const QString path = notification.string(QStringLiteral("path")).value_or(kDefaultSnapshotPath);
    const bool quiet = self && self->m_automationQuiet;

    // A relative path would land wherever the application happened to be started from.
    if (QDir::isRelativePath(path)) {
        logUnlessQuiet(quiet, QStringLiteral("快照失败: 不是绝对路径 ") + path);
        return;
    }
    static AutomationSlot slot(QStringLiteral("snapshot"));
    std::shared_ptr<void> claim = slot.claim();
    if (!claim)
        return;
    MainThread::startTask([self, width, height, path, claim, quiet]() -> QCoro::Task<> {
        MainWindowSnapshot *snapshots = MainWindowSnapshot::shared();
        std::unique_ptr<SnapshotWindow> window = snapshots ? snapshots->mainWindow() : nullptr;
        if (!window) {
            logUnlessQuiet(quiet, QStringLiteral("快照失败: 无主窗口"));
            co_return;
        }
        if (width && height) {
            const QSize asked(qRound(std::clamp(*width, -1e9, 1e9)), qRound(std::clamp(*height, -1e9, 1e9)));
            const QSize size(std::clamp(asked.width(), 1, kSnapshotMaxSide),
                             std::clamp(asked.height(), 1, kSnapshotMaxSide));
            if (size != asked)
                logUnlessQuiet(quiet, QStringLiteral("快照尺寸 %1×%2 超出范围，改为 %3×%4")
                                          .arg(asked.width())
                                          .arg(asked.height())
                                          .arg(size.width())
                                          .arg(size.height()));
            window->setContentSize(size);
            // The layout settles before the picture is taken.
            if (self) {
                QCoro::Task<> settle = self->m_clock.sleep(kSnapshotSettle);
                co_await settle;
            }
        }
        const std::optional<QImage> image = window->renderContent();
        if (!image || image->isNull())
            co_return;
        QByteArray png;
        QBuffer device(&png);
        if (!device.open(QIODevice::WriteOnly) || !image->save(&device, "PNG"))
            co_return;

        // Owner-only, never through a link at the target, never over another user's file.
        if (ownedByAnotherUser(path)) {
            logUnlessQuiet(quiet, QStringLiteral("快照失败: 目标文件属于其他用户 ") + path);
            co_return;
        }
        if (!PrivateStore::writeAtomically(path, png)) {
            logUnlessQuiet(quiet, QStringLiteral("快照失败: 无法写入 ") + path);
            co_return;
        }
        const QSize bounds = image->deviceIndependentSize().toSize();
        logUnlessQuiet(quiet,
                       QStringLiteral("快照已保存 %1×%2 → %3").arg(bounds.width()).arg(bounds.height()).arg(path));
    });
}
