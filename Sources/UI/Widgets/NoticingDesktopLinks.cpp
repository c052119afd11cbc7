/*
 * Wraps another DesktopLinks: each request is forwarded to it, and its failure callbacks are
 * turned into DesktopNotice windows. telling() builds the callback handed to the wrapped desktop.
 * When that callback runs, show() makes or reuses one of two notices, m_notice for reveal and open
 * failures and m_unsaved for files not saved, and then the caller's own callback runs. A notice is
 * built on first need and, while it lives, takes one more line per failure.
 */
#include "UI/Widgets/NoticingDesktopLinks.h"

#include "UI/Widgets/DesktopNotice.h"

#include <QApplication>
#include <QDir>

NoticingDesktopLinks::NoticingDesktopLinks(DesktopLinks &desktop, std::function<QWidget *()> parent)
    : m_desktop(desktop), m_parent(std::move(parent))
{
}

void NoticingDesktopLinks::show(QPointer<DesktopNotice> &notice, const QString &title, const QString &message,
                                const QString &copyable, const QString &copyableName)
{
    // The QPointer reads null once the notice has been destroyed, so the next failure builds a
    // fresh notice.
    if (!notice) {
        // Over the sheet that asked when there is one: a window-modal sheet blocks its window's
        // other children.
        QWidget *owner = QApplication::activeModalWidget();
        // With no modal widget, the `parent` function names the owner; if that function is empty,
        // the owner stays null.
        if (!owner && m_parent)
            owner = m_parent();
        notice = new DesktopNotice(owner, title);
        notice->show();
    }
    // The line is added whether the notice is new or reused. Raising and activating it then brings
    // a notice that is already open in front of other windows.
    notice->add(message, copyable, copyableName);
    notice->raise();
    notice->activateWindow();
}

DesktopLinks::Unshown NoticingDesktopLinks::telling(const QString &message, const QString &copyable,
                                                    const QString &copyableName, Unshown then)
{
    // The callback may run after this object is gone: the QPointer guard then skips the notice but
    // still calls `then`, so the caller's own fallback still runs.
    return [self = QPointer<NoticingDesktopLinks>(this), message, copyable, copyableName, then = std::move(then)] {
        if (self)
            self->show(self->m_notice, QString::fromUtf8(DesktopNotice::windowName), message, copyable, copyableName);
        if (then)
            then();
    };
}

void NoticingDesktopLinks::revealInFileManager(const QString &path, Unshown unshown)
{
    // The copyable text is the path with native separators, so it can be pasted into the system's
    // own tools.
    m_desktop.revealInFileManager(path, telling(QStringLiteral("没有找到文件管理器，文件保存在这里："),
                                                QDir::toNativeSeparators(path), QStringLiteral("文件位置"),
                                                std::move(unshown)));
}

void NoticingDesktopLinks::tellUnsaved(const QString &message, const QString &path)
{
    show(m_unsaved, QString::fromUtf8(DesktopNotice::unsavedWindowName), message, QDir::toNativeSeparators(path),
         QStringLiteral("文件位置"));
}

void NoticingDesktopLinks::openUrl(const QUrl &url, Unshown unshown)
{
    // For a mailto URL, the path is the address alone, and that is what the notice offers to copy;
    // any other URL is offered whole.
    const bool mail = url.scheme() == QLatin1String("mailto");
    m_desktop.openUrl(url, mail ? telling(QStringLiteral("没有找到邮件程序。请写信到这个地址，附上诊断报告："),
                                          url.path(), QStringLiteral("邮件地址"), std::move(unshown))
                                : telling(QStringLiteral("没有找到能打开这个地址的程序，可以复制到浏览器里打开："),
                                          url.toString(), QStringLiteral("网址"), std::move(unshown)));
}

// Passed straight through: a failure here shows no notice and only comes back as the result.
bool NoticingDesktopLinks::openSystemSettings(SettingsPane pane)
{
    return m_desktop.openSystemSettings(pane);
}
