#pragma once

#include "Platform/Update/UpdaterDelegate.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <memory>

class DesktopLinks;
class Updater;
class UpdateUserInterface;

// Connects the application to its update checker: starts it at launch when the build names an
// https feed and a public key, logs what it reports, and once per launch offers a manual
// download when an update fails its signature check.
class UpdateController : public QObject, public UpdaterDelegate {
    Q_OBJECT

public:
    struct Configuration {
        QString feedUrl;
        QByteArray publicKey; // base64 Ed25519
        QUrl downloadPage;
        QList<QSslCertificate> extraCaCertificates;
    };

    // What the build was configured with (empty by default: updates are off).
    static Configuration buildConfiguration();

    // The one instance, created on first use from the build configuration, with the dialogs set
    // by setSharedUserInterface and the real desktop.
    static UpdateController &shared();
    // The dialogs of the shared instance; set before its first use. Without them every question
    // is answered "later".
    static void setSharedUserInterface(UpdateUserInterface *ui);

    UpdateController(const Configuration &configuration, UpdateUserInterface &ui, DesktopLinks &desktop,
                     QObject *parent = nullptr);
    ~UpdateController() override;

    bool appcastConfigured() const { return m_appcastConfigured; }
    // Present only when updates are configured; "检查更新…" asks it to check now.
    Updater *updater() const { return m_updater.get(); }
    bool warnedThisLaunch() const { return m_warnedThisLaunch; }
    // The product's download page, opened after a failed signature check.
    QUrl downloadPage() const { return m_downloadPage; }

    void didFindValidUpdate(const UpdateItem &item) override;
    void updaterDidNotFindUpdate(const UpdateError &error) override;
    void willInstallUpdate(const UpdateItem &item) override;
    void didAbortWithError(const UpdateError &error) override;

private:
    void offerManualDownload(const UpdateError &error);

    bool m_appcastConfigured = false;
    std::unique_ptr<Updater> m_updater;
    bool m_warnedThisLaunch = false;
    QUrl m_downloadPage;
    UpdateUserInterface &m_ui;
    DesktopLinks &m_desktop;
};
