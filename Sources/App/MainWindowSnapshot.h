#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

// The main window as the snapshot command sees it. The views provide it; without them there is
// no main window to take.
class SnapshotWindow {
public:
    virtual ~SnapshotWindow() = default;
    // Sets the size of the window's content, in points. Ignored once the window is gone.
    virtual void setContentSize(QSize size) = 0;
    // The attached sheet if one is open, else the window itself, drawn whole; nothing when the
    // window is gone or draws nothing. The image's device-independent size is the view's size.
    virtual std::optional<QImage> renderContent() = 0;
};

class MainWindowSnapshot {
public:
    virtual ~MainWindowSnapshot() = default;
    // The first of the application's windows titled "闻澜"; nothing when there is none.
    virtual std::unique_ptr<SnapshotWindow> mainWindow() = 0;

    // The one the application uses, set by the views at start-up; null until then.
    static MainWindowSnapshot *shared();
    static void setShared(std::unique_ptr<MainWindowSnapshot> snapshot);
};
