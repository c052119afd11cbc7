#include "UI/Widgets/NoticingDesktopLinks.h"

#include "UI/Widgets/DesktopNotice.h"

#include <QApplication>
#include <QDir>

NoticingDesktopLinks::NoticingDesktopLinks(DesktopLinks &desktop, std::function<QWidget *()> parent)
    : m_desktop(desktop), m_parent(std::move(parent))
{
}

DesktopLinks::Unshown NoticingDesktopLinks::telling(const QString &message, const QString &copyable, Unshown then)
{
    return [self = QPointer<NoticingDesktopLinks>(this), message, copyable, then = std::move(then)] {
        if (self) {
            if (!self->m_notice) {
                // Over the sheet that asked when there is one: a window-modal sheet blocks its
                // window's other children.
                QWidget *owner = QApplication::activeModalWidget();
                if (!owner && self->m_parent)
                    owner = self->m_parent();
                self->m_notice = new DesktopNotice(owner);
                self->m_notice->show();
            }
            self->m_notice->add(message, copyable);
            self->m_notice->raise();
            self->m_notice->activateWindow();
        }
        if (then)
            then();
    };
}

void NoticingDesktopLinks::revealInFileManager(const QString &path, Unshown unshown)
{
    m_desktop.revealInFileManager(path, telling(QStringLiteral("没有找到文件管理器，文件保存在这里："),
                                                QDir::toNativeSeparators(path), std::move(unshown)));
}

void NoticingDesktopLinks::openUrl(const QUrl &url, Unshown unshown)
{
    const bool mail = url.scheme() == QLatin1String("mailto");
    m_desktop.openUrl(url, mail ? telling(QStringLiteral("没有找到邮件程序。请写信到这个地址，附上诊断报告："),
                                          url.path(), std::move(unshown))
                                : telling(QStringLiteral("没有找到能打开这个地址的程序，可以复制到浏览器里打开："),
                                          url.toString(), std::move(unshown)));
}

bool NoticingDesktopLinks::openSystemSettings(SettingsPane pane)
{
    return m_desktop.openSystemSettings(pane);
}
