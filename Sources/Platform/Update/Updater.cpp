/*
 * Runs update checks: fetch the feed and its signature, verify them, pick a newer item, ask the
 * user, download it, check its length and signature, save it and reveal it. `runCheck` is the one
 * way in and `m_checking` keeps checks from overlapping; `check` reports what `checkAndDownload`
 * returns, and every transfer goes through `fetch`, which enforces https and a size limit. Each
 * coroutine holds a QPointer and stops quietly when the updater is destroyed during an await.
 */
#include "Platform/Update/Updater.h"

#include "Platform/Core/AtomicFile.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Update/Ed25519.h"
#include "Platform/Update/UpdateFeed.h"
#include "Platform/Update/UpdateUserInterface.h"
#include "Platform/Update/UpdaterDelegate.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QStandardPaths>

#include <memory>

namespace {

bool isHttps(const QUrl &url)
{
    // An https address with no host is refused too.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// A name in `folder` that holds no file yet: "name.tar.gz", then "name-1.tar.gz", ...
QString freeFileName(const QDir &folder, const QString &name)
{
    if (!folder.exists(name))
        return folder.filePath(name);
    // The MIME database keeps compound suffixes whole: "a.tar.gz" becomes "a-1.tar.gz"; a name
    // with no known suffix gets the number at its end.
    const QString suffix = QMimeDatabase().suffixForFileName(name);
    const QString stem = suffix.isEmpty() ? name : name.chopped(suffix.size() + 1);
    // The loop ends at the first number whose name is free.
    for (int n = 1;; ++n) {
        const QString candidate =
            stem + QLatin1Char('-') + QString::number(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        if (!folder.exists(candidate))
            return folder.filePath(candidate);
    }
}

} // namespace

Updater::Updater(Configuration configuration, UpdaterDelegate *delegate, UpdateUserInterface &ui, DesktopLinks &desktop,
                 QObject *parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_delegate(delegate), m_ui(ui), m_desktop(desktop)
{
    // This policy refuses redirects from https to http; fetch still checks the final address.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // A transfer that moves no bytes for this long is aborted.
    m_network.setTransferTimeout(kTransferTimeoutMs);
    m_schedule.setInterval(kAutomaticCheckIntervalMs);
    // Scheduled checks are background checks: only an offer reaches the user.
    connect(&m_schedule, &QTimer::timeout, this, [this] { runCheck(false); });
}

void Updater::start()
{
    m_schedule.start();
    QPointer<Updater> self(this);
    // The QPointer skips this first check if the updater is destroyed before it runs.
    MainThread::post([self] {
        if (self)
            self->runCheck(false);
    });
}

void Updater::checkForUpdates()
{
    runCheck(true);
}

void Updater::runCheck(bool userInitiated)
{
    // A request during a running check is dropped, not queued, and gets no message.
    if (m_checking)
        return;
    m_checking = true;
    check(userInitiated);
}

QCoro::Task<> Updater::check(bool userInitiated)
{
    QPointer<Updater> self(this);
    const std::optional<UpdateError> failure = co_await checkAndDownload(userInitiated);
    // After destruction nothing is touched, m_checking included.
    if (!self)
        co_return;
    if (failure) {
        if (userInitiated)
            m_ui.showUpdateError(failure->message);
        if (m_delegate)
            m_delegate->didAbortWithError(*failure);
    }
    // Cleared only after the modal error message closes, so a timer check cannot start meanwhile.
    m_checking = false;
    emit checkFinished();
}

QCoro::Task<std::optional<UpdateError>> Updater::checkAndDownload(bool userInitiated)
{
    QPointer<Updater> self(this);
    const QByteArray key = m_configuration.publicKey;
    // Without a valid key nothing is fetched.
    if (!Ed25519::isPublicKey(key))
        co_return error(NoPublicKey, QStringLiteral("没有配置有效的更新公钥，无法检查更新。"));

    const QUrl feedUrl = m_configuration.feedUrl;
    const Fetched feed = co_await fetch(feedUrl, kFeedLimit, NetworkFailure);
    if (!self)
        co_return std::nullopt;
    if (feed.error)
        co_return feed.error;
    const QUrl signatureUrl(feedUrl.toString() + QStringLiteral(".sig"));
    const Fetched signature = co_await fetch(signatureUrl, kSignatureLimit, FeedSignature);
    if (!self)
        co_return std::nullopt;
    if (signature.error)
        co_return signature.error;
    // The raw feed bytes are verified before any JSON is parsed.
    if (!Ed25519::verify(feed.body, signature.body, key))
        co_return error(FeedSignature, QStringLiteral("更新信息的签名无效，已停止检查。"));

    const std::optional<UpdateFeed> parsed = UpdateFeed::parse(feed.body);
    if (!parsed)
        co_return error(MalformedFeed, QStringLiteral("无法识别更新信息的格式。"));
    // A running version that is not dotted numbers finds no item and ends as up to date.
    const std::optional<UpdateItem> item = parsed->newestAfter(m_configuration.currentVersion);
    if (!item) {
        if (m_delegate)
            m_delegate->updaterDidNotFindUpdate(error(NoUpdate, QStringLiteral("已是最新版本")));
        if (userInitiated)
            m_ui.showUpToDate(m_configuration.currentVersion);
        co_return std::nullopt;
    }

    if (m_delegate)
        m_delegate->didFindValidUpdate(*item);
    // offerUpdate is modal, so self is checked after the user answers.
    if (!m_ui.offerUpdate(*item, m_configuration.currentVersion) || !self)
        co_return std::nullopt;

    // The length from the signed feed is also the size limit, so a larger download is aborted as
    // DownloadSignature.
    const Fetched download = co_await fetch(item->url, item->length, DownloadSignature);
    if (!self)
        co_return std::nullopt;
    if (download.error)
        co_return download.error;
    // A shorter body passes fetch and is caught here.
    if (download.body.size() != item->length || !Ed25519::verify(download.body, item->signature, key))
        co_return error(DownloadSignature, QStringLiteral("下载的新版本未通过签名验证，已丢弃。"));

    UpdateError saveError;
    const std::optional<QString> path = save(*item, download.body, &saveError);
    if (!path)
        co_return saveError;
    if (m_delegate)
        m_delegate->willInstallUpdate(*item);
    m_desktop.revealInFileManager(*path, {});
    m_ui.showDownloaded(*item, *path);
    co_return std::nullopt;
}

QCoro::Task<Updater::Fetched> Updater::fetch(QUrl url, qint64 limit, int tooLargeCode)
{
    if (!isHttps(url))
        co_return Fetched{
            {}, error(InsecureAddress, QStringLiteral("更新地址必须使用 https：%1").arg(url.toDisplayString()))};

    QNetworkRequest request(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The extra authorities go into a copy of the default configuration, so they affect only this
    // request.
    ssl.addCaCertificates(m_configuration.extraCaCertificates);
    request.setSslConfiguration(ssl);
    // deleteLater runs when this frame ends, on every return path.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(m_network.get(request),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    bool tooLarge = false;
    QNetworkReply *raw = reply.get();
    // Once more than `limit` bytes arrive, abort ends the reply with an error, flagged by
    // tooLarge.
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, limit, &tooLarge](qint64 received, qint64) {
        if (received > limit && !tooLarge) {
            tooLarge = true;
            raw->abort();
        }
    });
    auto awaitable = qCoro(raw);
    QCoro::Task<bool> finishing = awaitable.waitForFinished();
    co_await finishing;

    // Tested before the error code, since the abort leaves a cancellation error that would read as
    // a network failure.
    if (tooLarge)
        co_return Fetched{
            {}, error(tooLargeCode, QStringLiteral("服务器发来的内容超出预期大小：%1").arg(url.toDisplayString()))};
    if (raw->error() != QNetworkReply::NoError)
        co_return Fetched{{}, error(NetworkFailure, QStringLiteral("无法连接更新服务器：%1").arg(raw->errorString()))};
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only 200 is accepted, other 2xx codes included.
    if (status != 200)
        co_return Fetched{
            {}, error(NetworkFailure, QStringLiteral("更新服务器返回 %1：%2").arg(status).arg(url.toDisplayString()))};
    // A redirect may only lead to https as well (the redirect policy refuses anything less safe).
    if (!isHttps(raw->url()))
        co_return Fetched{
            {}, error(InsecureAddress, QStringLiteral("更新地址必须使用 https：%1").arg(raw->url().toDisplayString()))};
    co_return Fetched{raw->readAll(), std::nullopt};
}

std::optional<QString> Updater::save(const UpdateItem &item, const QByteArray &bytes, UpdateError *failure) const
{
    const QString folderPath = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir folder(folderPath);
    QString name = QFileInfo(item.url.path()).fileName();
    // The last path segment of the download address names the file; an empty or dot-led name is
    // replaced by one built from the version.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("Vornalis-%1").arg(item.version);
    // mkpath(".") creates the folder and any missing parents.
    if (folderPath.isEmpty() || !folder.mkpath(QStringLiteral("."))) {
        *failure = error(SaveFailed, QStringLiteral("无法创建下载文件夹：%1").arg(folderPath));
        return std::nullopt;
    }
    const QString path = freeFileName(folder, name);
    // Zero means written; any other value is turned into the message by AtomicFile::reason.
    if (const int written = AtomicFile::write(path, bytes, AtomicFile::Access::shared); written != 0) {
        *failure = error(SaveFailed, QStringLiteral("无法保存下载的新版本：%1").arg(AtomicFile::reason(written)));
        return std::nullopt;
    }
    return path;
}

UpdateError Updater::error(int code, const QString &message) const
{
    return UpdateError{QString::fromLatin1(errorDomain), code, message};
}
