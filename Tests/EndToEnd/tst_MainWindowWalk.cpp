// A person's walk through the main window of the real application on its virtual display:
// clicks and keys with xdotool, speech fed to the microphone, the window's pictures compared.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

using namespace ConversationChecks;

namespace {

// Runs xdotool on the application's display; its output, or nothing when it failed.
std::optional<QString> xdotool(EndToEndApp &app, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), app.display());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(15000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The window as it is drawn now (520 × 640 content).
QImage snapshot(EndToEndApp &app, const QString &name)
{
    const QString path = app.root() + QLatin1Char('/') + name + QStringLiteral(".png");
    const int from = app.messages().size();
    if (!app.post(QStringLiteral("snapshot"), {{"width", "520"}, {"height", "640"}, {"path", path}}))
        return {};
    if (!app.waitForLog(QStringLiteral("^快照已保存"), 30000, from).hasMatch())
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels of one colour in the toolbar's band (the top 80 pixels).
QRect colourBox(const QImage &image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < std::min(80, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

} // namespace

class TestMainWindowWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is needed: run scripts/setup");
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void startFeedAndEndByHand()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const std::optional<QString> window = xdotool(app, {"search", "--sync", "--onlyvisible", "--name", "^闻澜$"});
        QVERIFY2(window && !window->isEmpty(), "the main window is not on the display");
        const QString id = window->section(QLatin1Char('\n'), 0, 0);

        // "新对话" is the one filled accent capsule of the idle window (light appearance).
        const QImage idle = snapshot(app, QStringLiteral("idle"));
        QVERIFY(!idle.isNull());
        const QRect start = colourBox(idle, qRgb(0xE9, 0x8E, 0x5A));
        QVERIFY2(start.width() > 40 && start.height() > 15, "no filled capsule in the toolbar");
        int from = app.messages().size();
        QVERIFY(xdotool(app, {"mousemove", "--window", id, QString::number(start.center().x()),
                              QString::number(start.center().y()), "click", "1"}));
        QVERIFY(app.waitForLog(QStringLiteral("^开始会话 音源=both$"), 30000, from).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("^系统声音采集启动"), 30000, from).hasMatch());
        QTest::qWait(1500);
        const QImage listening = snapshot(app, QStringLiteral("listening"));
        // The toolbar changed: "暂停" in accent on a soft capsule, no filled capsule.
        QVERIFY(colourBox(listening, qRgb(0xE9, 0x8E, 0x5A)).height() < start.height() - 8);
        const QRect pause = colourBox(listening, qRgb(0xFB, 0xE8, 0xD8));
        QVERIFY(!pause.isEmpty());

        // Speech to the microphone: the level and the status bar move.
        const auto fixture =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 2), QStringLiteral("slt"), 0.5, 0.5);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed speech.wav"), 30000, from).hasMatch());
        QTest::qWait(1200);
        const QImage speaking = snapshot(app, QStringLiteral("speaking"));
        const QRect statusBar(0, speaking.height() - 40, speaking.width() / 2, 40);
        QVERIFY2(differingPixels(listening, speaking, statusBar) > 20, "the status bar did not move with the speech");
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 60000, from).hasMatch());

        // "结束" sits right of the pause capsule.
        from = app.messages().size();
        QVERIFY(xdotool(app, {"mousemove", "--window", id, QString::number(pause.right() + 24),
                              QString::number(pause.center().y()), "click", "1"}));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        const QJsonObject record = app.finishedConversation();
        QVERIFY2(!lines(record).isEmpty(), "no line was saved");
        const QImage after = snapshot(app, QStringLiteral("after"));
        QCOMPARE(colourBox(after, qRgb(0xE9, 0x8E, 0x5A)), start);
        QVERIFY(app.quit());
    }
};

QTEST_MAIN(TestMainWindowWalk)
#include "tst_MainWindowWalk.moc"
