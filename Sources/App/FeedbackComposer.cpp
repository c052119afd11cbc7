/*
 * Runs the feedback action in a fixed order: build the report text, make its owner-only folder,
 * save it through ChosenFile, open the mail draft, then log that the flow ran. The controller
 * overload only wraps the report in a callable, so the steps live in one place.
 */
#include "App/FeedbackComposer.h"

#include "App/SessionController.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/PrivateStore.h"
#include "Platform/Desktop/ChosenFile.h"
#include "Platform/Desktop/DesktopLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString FeedbackComposer::supportAddress()
{
    return QStringLiteral(VORNALIS_SUPPORT_ADDRESS);
}

QString FeedbackComposer::reportPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The file name is a UTF-8 literal, so fromUtf8 keeps its non-ASCII characters intact.
    return QDir(folder).filePath(QString::fromUtf8(reportFileName));
}

QUrl FeedbackComposer::mailLink()
{
    const QString subject = QStringLiteral("闻澜反馈 v0.1.0");
    const QString body = QStringLiteral(
        "（请描述遇到的问题或建议：）\n\n\n—— 如果是故障，请把刚才弹出的「Vornalis诊断报告.txt」拖进邮件作为附件 ——");
    // The address keeps "@" unescaped; the subject and body are fully percent-encoded, so their
    // spaces, newlines and non-ASCII text arrive as %XX sequences in the link.
    const QByteArray link = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(supportAddress(), "@")
                            + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject)
                            + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    // StrictMode makes a malformed link come back invalid, which compose checks before opening it.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void FeedbackComposer::compose(const SessionController &controller, DesktopLinks &desktop)
{
    compose([&controller] { return controller.diagnosticsReport(); }, desktop);
}

void FeedbackComposer::compose(const std::function<QString()> &report, DesktopLinks &desktop)
{
    // 1. The report.
    const QString text = report();
    // 2. Its place: owner-only, never a folder other users share.
    const QString path = reportPath();
    // The folder is made before the save so the write has a place to go.
    PrivateStore::makeDirectory(QFileInfo(path).absolutePath());
    // 3.-4. Shown when written; a failed write is said on screen instead, and the user still
    // gets the draft.
    ChosenFile::save(path, text.toUtf8(), AtomicFile::Access::ownerOnly, QStringLiteral("诊断报告未能保存"), desktop);
    // 5.-6.
    const QUrl mail = mailLink();
    // An invalid link is skipped without a notice; the report is already saved, or its failure
    // shown.
    if (mail.isValid())
        desktop.openUrl(mail, {});
    // 7.
    DiagnosticsLog::shared().log(QStringLiteral("反馈流程已触发"));
}
