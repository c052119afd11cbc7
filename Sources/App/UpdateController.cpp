#include "App/UpdateController.h"

#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Update/Ed25519.h"
#include "Platform/Update/UpdateUserInterface.h"
#include "Platform/Update/Updater.h"

#include <QPointer>

namespace {

// Read only by shared()'s first call; setting it afterwards does not change the existing instance.
UpdateUserInterface *sharedUserInterface = nullptr;

// Stands in for the dialogs where the application has none: every question is answered "later".
class LaterUserInterface : public UpdateUserInterface {
public:
    bool offerUpdate(const UpdateItem &, const QString &) override { return false; }
    void showUpToDate(const QString &) override {}
    void showDownloaded(const UpdateItem &, const QString &) override {}
    void showUpdateError(const QString &) override {}
    int runAlert(const QString &, const QString &, const QStringList &buttons) override
    {
        // Picks the last button: for offerManualDownload's two buttons that is 1, the "later"
        // answer, so the download page is not opened. An empty list gives -1.
        return int(buttons.size()) - 1;
    }
};

} // namespace

UpdateController::Configuration UpdateController::buildConfiguration()
{
    // Build settings (CMake cache variables), empty unless the build sets them.
    Configuration configuration;
    configuration.feedUrl = QStringLiteral(VORNALIS_UPDATE_FEED_URL);
    configuration.publicKey = QByteArrayLiteral(VORNALIS_UPDATE_PUBLIC_KEY);
    configuration.downloadPage = QUrl(QStringLiteral(VORNALIS_DOWNLOAD_PAGE));
    return configuration;
}

UpdateController &UpdateController::shared()
{
    // The instance keeps a reference to this fallback, so it needs program lifetime, which a
    // function-local static gives it.
    static LaterUserInterface later;
    static UpdateController *instance = new UpdateController(
        buildConfiguration(), sharedUserInterface ? *sharedUserInterface : later, DesktopLinks::system());
    return *instance;
}

void UpdateController::setSharedUserInterface(UpdateUserInterface *ui)
{
    sharedUserInterface = ui;
}

UpdateController::UpdateController(const Configuration &configuration, UpdateUserInterface &ui, DesktopLinks &desktop,
                                   QObject *parent)
    : QObject(parent), m_downloadPage(configuration.downloadPage), m_ui(ui), m_desktop(desktop)
{
    const QString feedUrl = configuration.feedUrl;
    m_appcastConfigured = !feedUrl.isEmpty() && feedUrl.startsWith(QLatin1String("https://"));
    if (!m_appcastConfigured)
        return;
    // Without a key nothing could be verified: no checks at all, and the log says why.
    if (!Ed25519::isPublicKey(configuration.publicKey)) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 没有配置有效的更新公钥，自动更新已关闭"));
        return;
    }
    // The controller passes itself along, as the UpdaterDelegate whose callbacks follow.
    m_updater =
        std::make_unique<Updater>(Updater::Configuration{QUrl(feedUrl), configuration.publicKey, AppIdentity::version(),
                                                         configuration.extraCaCertificates},
                                  this, m_ui, m_desktop);
    m_updater->start();
    DiagnosticsLog::shared().log(QStringLiteral("自动更新已启用: ") + feedUrl);
}

UpdateController::~UpdateController() = default;

void UpdateController::didFindValidUpdate(const UpdateItem &item)
{
    const QString line = QStringLiteral("发现更新: ") + item.displayVersion + QStringLiteral(" (build ") + item.version
                         + QStringLiteral(")");
    // The text is built on the calling thread and captured by value, so the main thread logs a
    // string that does not depend on `item`.
    MainThread::post([line] { DiagnosticsLog::shared().log(line); });
}

void UpdateController::updaterDidNotFindUpdate(const UpdateError &)
{
    MainThread::post([] { DiagnosticsLog::shared().log(QStringLiteral("已是最新版本")); });
}

void UpdateController::willInstallUpdate(const UpdateItem &item)
{
    const QString line = QStringLiteral("开始安装更新 ") + item.displayVersion;
    MainThread::post([line] { DiagnosticsLog::shared().log(line); });
}

void UpdateController::didAbortWithError(const UpdateError &error)
{
    // Only the updater's own DownloadSignature and FeedSignature errors lead to the prompt; any
    // other abort is ignored here, without a log line.
    if (error.domain != QLatin1String(Updater::errorDomain)
        || (error.code != Updater::DownloadSignature && error.code != Updater::FeedSignature))
        return;
    // The post may run after the controller is gone; the QPointer is then null and nothing
    // happens.
    QPointer<UpdateController> self(this);
    MainThread::post([self, error] {
        if (self)
            self->offerManualDownload(error);
    });
}

void UpdateController::offerManualDownload(const UpdateError &error)
{
    // Only the first signature failure in a controller's life prompts; later ones return without
    // logging.
    if (m_warnedThisLaunch)
        return;
    m_warnedThisLaunch = true;
    DiagnosticsLog::shared().log(QStringLiteral("⚠️ 更新签名验证失败 (%1)，引导手动下载").arg(error.code));
    const int choice = m_ui.runAlert(
        QStringLiteral("自动更新验证失败"),
        QStringLiteral("这个版本无法验证新更新的签名。请到官网下载最新版本重新安装，你的对话记录和录音都会保留。"),
        {QStringLiteral("打开下载页"), QStringLiteral("以后再说")});
    if (choice != 0)
        return;
    // An empty or invalid page is only logged, and nothing is opened.
    if (!m_downloadPage.isValid() || m_downloadPage.isEmpty()) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 这个版本没有配置下载页地址"));
        return;
    }
    m_desktop.openUrl(m_downloadPage, {});
}
