/*
 * Implements the update checker's user-interface interface with modal message boxes. Each override
 * blocks until its box is dismissed, and the offer and alert overrides return the choice made.
 */
#pragma once

#include "Platform/Update/UpdateUserInterface.h"

// The update checker's questions and messages as modal message boxes.
class UpdateDialogs : public UpdateUserInterface {
public:
    bool offerUpdate(const UpdateItem &item, const QString &currentVersion) override;
    void showUpToDate(const QString &currentVersion) override;
    void showDownloaded(const UpdateItem &item, const QString &path) override;
    void showUpdateError(const QString &message) override;
    int runAlert(const QString &message, const QString &informativeText, const QStringList &buttons) override;
};
