#pragma once

#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Update/UpdateUserInterface.h"
#include "Platform/Update/UpdaterDelegate.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFeedServer.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Stand-ins for the dialogs, the desktop and the updater's delegate in update tests.

class FakeUpdateUserInterface : public UpdateUserInterface {
public:
    bool acceptOffer = true;
    int alertChoice = 1;

    QList<UpdateItem> offers;
    int upToDate = 0;
    QStringList downloaded;
    QStringList errors;
    QList<QStringList> alerts; // message, informative text, then the buttons

    bool offerUpdate(const UpdateItem &item, const QString &) override
    {
        offers.append(item);
        return acceptOffer;
    }
    void showUpToDate(const QString &) override { ++upToDate; }
    void showDownloaded(const UpdateItem &, const QString &path) override { downloaded.append(path); }
    void showUpdateError(const QString &message) override { errors.append(message); }
    int runAlert(const QString &message, const QString &informativeText, const QStringList &buttons) override
    {
        alerts.append(QStringList{message, informativeText} + buttons);
        return alertChoice;
    }
};

class FakeDesktopLinks : public DesktopLinks {
public:
    QStringList revealed;
    QList<QUrl> opened;
    QList<SettingsPane> settingsOpened;

    // A desktop without a file manager, or without a program for the addresses (a mail program).
    bool revealFails = false;
    bool openFails = false;

    void revealInFileManager(const QString &path, Unshown unshown) override
    {
        revealed.append(path);
        if (revealFails && unshown)
            unshown();
    }
    // What was said on screen about files that could not be saved: the message, then the path.
    QList<std::pair<QString, QString>> unsaved;
    void tellUnsaved(const QString &message, const QString &path) override { unsaved.append({message, path}); }
    void openUrl(const QUrl &url, Unshown unshown) override
    {
        opened.append(url);
        if (openFails && unshown)
            unshown();
    }
    // No sound settings program installed.
    bool settingsMissing = false;
    bool openSystemSettings(SettingsPane pane) override
    {
        settingsOpened.append(pane);
        return !settingsMissing;
    }
};

class RecordingUpdaterDelegate : public UpdaterDelegate {
public:
    QList<UpdateItem> found;
    int notFound = 0;
    QList<UpdateItem> installing;
    QList<UpdateError> aborted;

    void didFindValidUpdate(const UpdateItem &item) override { found.append(item); }
    void updaterDidNotFindUpdate(const UpdateError &) override { ++notFound; }
    void willInstallUpdate(const UpdateItem &item) override { installing.append(item); }
    void didAbortWithError(const UpdateError &error) override { aborted.append(error); }
};

// One test's world: private folders, a feed server, and the dialogs and desktop stand-ins.
struct UpdateWorld {
    TestEnvironment environment;
    UpdateFeedServer feed;
    FakeUpdateUserInterface ui;
    FakeDesktopLinks desktop;
};
