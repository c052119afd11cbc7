#pragma once

#include "Platform/Update/UpdateError.h"
#include "Platform/Update/UpdateItem.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <optional>

class DesktopLinks;
class UpdaterDelegate;
class UpdateUserInterface;

// Checks a signed update feed and hands a newer, verified download to the user. It installs
// nothing: the download is saved in the user's downloads folder and shown in the file manager.
//
// Everything travels over https only. The feed's bytes are signed (Ed25519, base64, at the feed
// address + ".sig") and so is every download, against the public key the build is configured
// with; a version that is not newer than the running one is never offered.
class Updater : public QObject {
    Q_OBJECT

public:
    static constexpr auto errorDomain = "org.vornalis.Updater";
    enum ErrorCode {
        InsecureAddress = 2001, // not https
        NoPublicKey = 2002,
        NetworkFailure = 2003,
        MalformedFeed = 2004,
        SaveFailed = 2005,
        NoUpdate = 2006,          // given with "no update found", never an abort
        DownloadSignature = 3001, // the download's signature or length does not match
        FeedSignature = 3002,     // the feed's signature does not match
    };

    static constexpr qint64 kFeedLimit = 1024 * 1024;
    static constexpr qint64 kSignatureLimit = 1024;
    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr int kAutomaticCheckIntervalMs = 24 * 60 * 60 * 1000;

    struct Configuration {
        QUrl feedUrl;
        QByteArray publicKey; // base64
        QString currentVersion;
        // Trusted in addition to the system's authorities, by this updater only.
        QList<QSslCertificate> extraCaCertificates;
    };

    Updater(Configuration configuration, UpdaterDelegate *delegate, UpdateUserInterface &ui, DesktopLinks &desktop,
            QObject *parent = nullptr);

    const Configuration &configuration() const { return m_configuration; }
    bool isChecking() const { return m_checking; }

    // Checks once in the background now and then once a day. A background check speaks to the
    // user only when a newer version exists.
    void start();
    // The check the user asked for ("检查更新…"): also reports "up to date" and failures.
    // Does nothing while a check runs.
    void checkForUpdates();

signals:
    // A check ended, whatever its outcome.
    void checkFinished();

private:
    struct Fetched {
        QByteArray body;
        std::optional<UpdateError> error;
    };

    void runCheck(bool userInitiated);
    QCoro::Task<> check(bool userInitiated);
    QCoro::Task<std::optional<UpdateError>> checkAndDownload(bool userInitiated);
    // GET over https; more than `limit` bytes is an error of `tooLargeCode`.
    QCoro::Task<Fetched> fetch(QUrl url, qint64 limit, int tooLargeCode);
    std::optional<QString> save(const UpdateItem &item, const QByteArray &bytes, UpdateError *error) const;
    UpdateError error(int code, const QString &message) const;

    Configuration m_configuration;
    UpdaterDelegate *m_delegate;
    UpdateUserInterface &m_ui;
    DesktopLinks &m_desktop;
    QNetworkAccessManager m_network;
    QTimer m_schedule;
    bool m_checking = false;
};
