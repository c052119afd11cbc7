#pragma once

#include "App/MainWindowSnapshot.h"

// The snapshot of the widget windows: the first top-level window titled "闻澜", or the
// window-modal dialog (sheet) open on it.
class WidgetMainWindowSnapshot final : public MainWindowSnapshot {
public:
    std::unique_ptr<SnapshotWindow> mainWindow() override;
};
