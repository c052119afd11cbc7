/*
 * Shows the update checker's questions and messages as application-modal message boxes through one
 * helper. The helper adds the given button labels, makes the first one the accepting default and
 * returns the index of the one clicked. The specific messages fill their templates with versions,
 * paths or error text. Only `offerUpdate` turns the index into a yes/no answer, and `runAlert`
 * passes the index on.
 */
#include "UI/UpdateDialogs.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Plain text only: versions and messages come from the network.
int ask(QMessageBox::Icon icon, const QString &message, const QString &informativeText, const QStringList &buttons)
{
    QMessageBox box(icon, QString(), message);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informativeText);
    box.setWindowModality(Qt::ApplicationModal);
    QList<QPushButton *> added;
    for (int i = 0; i < buttons.size(); ++i)
        added.append(box.addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!added.isEmpty())
        box.setDefaultButton(added.first());
    box.exec();
    // `indexOf` gives -1 when the clicked button is none of the added ones, including a null
    // result, and also when no buttons were given.
    return int(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}

} // namespace

bool UpdateDialogs::offerUpdate(const UpdateItem &item, const QString &currentVersion)
{
    // Only the first button counts as yes; the second button or -1 gives false.
    return ask(QMessageBox::Information, QStringLiteral("闻澜有新版本 %1").arg(item.displayVersion),
               QStringLiteral("你现在使用的是 %1。下载后会在文件管理器中显示安装包，闻澜不会自动安装。要现在下载吗？")
                   .arg(currentVersion),
               {QStringLiteral("下载"), QStringLiteral("以后再说")})
           == 0;
}

void UpdateDialogs::showUpToDate(const QString &currentVersion)
{
    ask(QMessageBox::Information, QStringLiteral("已是最新版本"),
        QStringLiteral("闻澜 %1 是目前的最新版本。").arg(currentVersion), {QStringLiteral("好")});
}

void UpdateDialogs::showDownloaded(const UpdateItem &item, const QString &path)
{
    ask(QMessageBox::Information, QStringLiteral("新版本已下载"),
        QStringLiteral("闻澜 %1 已保存到 %2。退出闻澜后即可安装，你的对话记录和录音都会保留。")
            .arg(item.displayVersion, QDir::toNativeSeparators(path)),
        {QStringLiteral("好")});
}

void UpdateDialogs::showUpdateError(const QString &message)
{
    ask(QMessageBox::Warning, QStringLiteral("检查更新失败"), message, {QStringLiteral("好")});
}

int UpdateDialogs::runAlert(const QString &message, const QString &informativeText, const QStringList &buttons)
{
    // Returns the clicked label's index, or -1, straight from `ask`.
    return ask(QMessageBox::Warning, message, informativeText, buttons);
}
