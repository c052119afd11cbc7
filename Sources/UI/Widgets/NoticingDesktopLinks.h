#pragma once

#include "Platform/Desktop/DesktopLinks.h"
#include "UI/Widgets/DesktopNotice.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The desktop as the application's windows use it: what the desktop cannot show (no file
// manager, no mail program) is said in a notice over the window `parent` gives, with the file's
// path or the address to copy; so is a file the user chose that could not be saved, in a notice
// of its own. Failures of a kind that come together share one notice.
class NoticingDesktopLinks : public QObject, public DesktopLinks {
    Q_OBJECT

public:
    NoticingDesktopLinks(DesktopLinks &desktop, std::function<QWidget *()> parent);

    void revealInFileManager(const QString &path, Unshown unshown) override;
    void tellUnsaved(const QString &message, const QString &path) override;
    void openUrl(const QUrl &url, Unshown unshown) override;
    bool openSystemSettings(SettingsPane pane) override;

    // The notices shown now, if any: of what the desktop could not show, of files not saved.
    DesktopNotice *notice() const { return m_notice; }
    DesktopNotice *unsavedNotice() const { return m_unsaved; }

private:
    // `copyableName` as DesktopNotice::add has it.
    Unshown telling(const QString &message, const QString &copyable, const QString &copyableName, Unshown then);
    void show(QPointer<DesktopNotice> &notice, const QString &title, const QString &message, const QString &copyable,
              const QString &copyableName);

    DesktopLinks &m_desktop;
    std::function<QWidget *()> m_parent;
    QPointer<DesktopNotice> m_notice;
    QPointer<DesktopNotice> m_unsaved;
};
