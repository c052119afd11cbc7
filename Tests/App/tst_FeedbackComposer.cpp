/*
 * Tests FeedbackComposer::compose, which writes the text from a supplied callback to a report in a
 * private runtime folder, reveals it, opens a mailto link to the support address and logs one line
 * per call. A second test puts a folder where the report goes and checks that the failure is
 * passed to the desktop fake while the mail still opens.
 */
#include "App/FeedbackComposer.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>
#include <QtTest>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Counts recent log lines ending in "] " followed by the message, so some bracketed prefix is
// expected before it; the tests compare counts before and after a call rather than absolute
// numbers.
int logCount(const QString &message)
{
    int count = 0;
    for (const QString &line : DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity))
        count += line.endsWith(QStringLiteral("] ") + message) ? 1 : 0;
    return count;
}

} // namespace

class TestFeedbackComposer : public QObject {
    Q_OBJECT

private slots:
    void writesRevealsMailsAndLogs()
    {
        TestEnvironment environment;
        FakeDesktopLinks desktop;
        // Taken before compose, so only the line compose adds is counted.
        const int logged = logCount(QStringLiteral("反馈流程已触发"));

        FeedbackComposer::compose([] { return QStringLiteral("第一份报告"); }, desktop);
        const QString path = FeedbackComposer::reportPath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Vornalis诊断报告.txt"));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(environment.root()).filePath(QStringLiteral("runtime")));
        QCOMPARE(readAll(path), QStringLiteral("第一份报告"));
        // Only the user can read the report or list its folder.
        QCOMPARE(TestEnvironment::permissions(path), 0600);
        QCOMPARE(TestEnvironment::permissions(QFileInfo(path).absolutePath()), 0700);
        QCOMPARE(desktop.revealed, QStringList{path});
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(logCount(QStringLiteral("反馈流程已触发")), logged + 1);

        const QUrl mail = desktop.opened.at(0);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), FeedbackComposer::supportAddress());
        const QUrlQuery query(mail);
        // FullyDecoded compares subject and body as written, whatever percent-encoding the link
        // itself uses.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{
                     {QStringLiteral("subject"), QStringLiteral("闻澜反馈 v0.1.0")},
                     {QStringLiteral("body"),
                      QStringLiteral("（请描述遇到的问题或建议：）\n\n\n—— "
                                     "如果是故障，请把刚才弹出的「Vornalis诊断报告.txt」拖进邮件作为附件 ——")}}));
        // Nothing in the link is left unencoded for the mail program to misread.
        QVERIFY(!mail.toEncoded().contains(' '));
        QVERIFY(!mail.toEncoded().contains('\n'));

        // A second feedback replaces the first report.
        FeedbackComposer::compose([] { return QStringLiteral("第二份"); }, desktop);
        // Same path, new content: the report is overwritten, and it is revealed again.
        QCOMPARE(readAll(path), QStringLiteral("第二份"));
        QCOMPARE(desktop.revealed.size(), 2);
    }

    void failedWriteIsSaidAndStillMails()
    {
        TestEnvironment environment;
        FakeDesktopLinks desktop;
        // Something that is not a file stands where the report goes.
        QVERIFY(QDir().mkpath(FeedbackComposer::reportPath()));
        const int logged = logCount(QStringLiteral("反馈流程已触发"));

        FeedbackComposer::compose([] { return QStringLiteral("报告"); }, desktop);
        QVERIFY(QFileInfo(FeedbackComposer::reportPath()).isDir());
        QVERIFY(desktop.revealed.isEmpty());
        using Said = QList<std::pair<QString, QString>>;
        // The failure reaches the desktop fake as a message paired with the path, and nothing is
        // revealed.
        QCOMPARE(desktop.unsaved,
                 (Said{{QStringLiteral("诊断报告未能保存：同名的是一个文件夹。"), FeedbackComposer::reportPath()}}));
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(logCount(QStringLiteral("反馈流程已触发")), logged + 1);
    }
};

QTEST_GUILESS_MAIN(TestFeedbackComposer)
#include "tst_FeedbackComposer.moc"
