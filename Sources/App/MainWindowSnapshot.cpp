/*
 * Keeps the application-wide snapshot provider in a function-local static that setShared()
 * replaces and shared() reads without taking ownership.
 */
#include "App/MainWindowSnapshot.h"

namespace {

std::unique_ptr<MainWindowSnapshot> &sharedSnapshot()
{
    static std::unique_ptr<MainWindowSnapshot> snapshot;
    return snapshot;
}

} // namespace

MainWindowSnapshot *MainWindowSnapshot::shared()
{
    return sharedSnapshot().get();
}

void MainWindowSnapshot::setShared(std::unique_ptr<MainWindowSnapshot> snapshot)
{
    sharedSnapshot() = std::move(snapshot);
}
