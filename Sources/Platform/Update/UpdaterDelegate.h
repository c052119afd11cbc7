#pragma once

#include "Platform/Update/UpdateError.h"
#include "Platform/Update/UpdateItem.h"

// What the updater reports while it works. Called on the main thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    virtual void didFindValidUpdate(const UpdateItem &item) = 0;
    virtual void updaterDidNotFindUpdate(const UpdateError &error) = 0;
    // The verified download is about to be handed to the user, who installs it.
    virtual void willInstallUpdate(const UpdateItem &item) = 0;
    virtual void didAbortWithError(const UpdateError &error) = 0;
};
