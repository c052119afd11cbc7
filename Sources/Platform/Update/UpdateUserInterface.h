#pragma once

#include "Platform/Update/UpdateItem.h"

#include <QString>
#include <QStringList>

// The questions and messages of update checks. Each call is modal: it returns when the user has
// answered. The application's own dialogs implement it; tests answer with a fake.
class UpdateUserInterface {
public:
    virtual ~UpdateUserInterface() = default;

    // A newer version exists: true when the user wants to download it now.
    virtual bool offerUpdate(const UpdateItem &item, const QString &currentVersion) = 0;
    // After a check the user asked for: nothing newer exists.
    virtual void showUpToDate(const QString &currentVersion) = 0;
    // The verified download was saved at `path` (and shown in the file manager).
    virtual void showDownloaded(const UpdateItem &item, const QString &path) = 0;
    // After a check the user asked for: it failed.
    virtual void showUpdateError(const QString &message) = 0;
    // An alert with buttons in the given order; the index of the chosen one, the first is 0.
    virtual int runAlert(const QString &message, const QString &informativeText, const QStringList &buttons) = 0;
};
