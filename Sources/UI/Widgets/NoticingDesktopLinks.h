#pragma once

#include "Platform/Desktop/DesktopLinks.h"
#include "UI/Widgets/DesktopNotice.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The desktop as the application's windows use it: what the desktop cannot show (no file
// manager, no mail program) is said in a notice over the window `parent` gives, with the file's
// path or the address to copy. Failures that come together share one notice.
class NoticingDesktopLinks : public QObject, public DesktopLinks {
    Q_OBJECT

public:
    NoticingDesktopLinks(DesktopLinks &desktop, std::function<QWidget *()> parent);

    void revealInFileManager(const QString &path, Unshown unshown) override;
    void openUrl(const QUrl &url, Unshown unshown) override;
    bool openSystemSettings(SettingsPane pane) override;

    // The notice shown now, if any.
    DesktopNotice *notice() const { return m_notice; }

private:
    Unshown telling(const QString &message, const QString &copyable, Unshown then);

    DesktopLinks &m_desktop;
    std::function<QWidget *()> m_parent;
    QPointer<DesktopNotice> m_notice;
};
