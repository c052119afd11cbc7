/*
 * Finds the application's main window among the top-level widgets by its title, and wraps it so a
 * caller can resize it and capture its pixels. When a visible blocking dialog belongs to that
 * window, the capture shows the dialog instead. The wrapper holds the window through a guarded
 * pointer, so once the window is gone it answers with nothing.
 */
#include "UI/WidgetMainWindowSnapshot.h"

#include "Platform/Core/AppIdentity.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

class WidgetSnapshotWindow final : public SnapshotWindow {
public:
    explicit WidgetSnapshotWindow(QWidget *window) : m_window(window) {}

    void setContentSize(QSize size) override
    {
        if (m_window)
            m_window->resize(size);
    }

    std::optional<QImage> renderContent() override
    {
        if (!m_window)
            return std::nullopt;
        // The sheet replaces the window in the picture; it is not drawn over it.
        QWidget *view = sheet() ? sheet() : m_window.data();
        const QPixmap pixmap = view->grab(view->rect());
        if (pixmap.isNull())
            return std::nullopt;
        return pixmap.toImage();
    }

private:
    // A visible dialog that blocks the window: the sheet attached to it.
    QWidget *sheet() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog && dialog->isVisible() && dialog->parentWidget() == m_window
                && dialog->windowModality() != Qt::NonModal)
                return dialog;
        }
        return nullptr;
    }

    QPointer<QWidget> m_window;
};

} // namespace

std::unique_ptr<SnapshotWindow> WidgetMainWindowSnapshot::mainWindow()
{
    // The first matching top-level window wins; if none matches, the result is null.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->windowTitle() == AppIdentity::displayName())
            return std::make_unique<WidgetSnapshotWindow>(widget);
    }
    return nullptr;
}
