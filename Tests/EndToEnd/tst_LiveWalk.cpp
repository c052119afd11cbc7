// The real application under a window manager: spoken sentences become rows with their Chinese
// lines in the main window, and the subtitle strip, opened from the toolbar, shows the newest line
// above the other windows on the screen.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"
#include "Support/HelperProcess.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <optional>

using namespace ConversationChecks;

namespace {

// Runs a program on the application's display; its output, or nothing when it failed.
std::optional<QString> onDisplay(EndToEndApp &app, const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), app.display());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> xdotool(EndToEndApp &app, const QStringList &arguments)
{
    return onDisplay(app, QStringLiteral("xdotool"), arguments);
}

// openbox on the application's display, ended by its process id before the display goes.
bool startWindowManager(EndToEndApp &app, HelperProcess &manager)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), app.display());
    if (!manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment))
        return false;
    // Ready once it announces itself on the root window.
    for (int i = 0; i < 100; ++i) {
        const std::optional<QString> check = onDisplay(
            app, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (check && check->contains(QLatin1String("window id")))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// The first visible window whose title is `title`, once it is there.
QString windowNamed(EndToEndApp &app, const QString &title)
{
    const std::optional<QString> found =
        xdotool(app, {"search", "--sync", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
    return found ? found->section(QLatin1Char('\n'), 0, 0) : QString();
}

// Where a window is on the screen, from xdotool's shell output.
QRect geometry(EndToEndApp &app, const QString &window)
{
    const std::optional<QString> shell = xdotool(app, {"getwindowgeometry", "--shell", window});
    if (!shell)
        return {};
    QMap<QString, int> values;
    for (const QString &line : shell->split(QLatin1Char('\n')))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
            values.value(QStringLiteral("HEIGHT"))};
}

// The main window as it is drawn now (520 × 640 content).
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

// The whole screen, as another program sees it.
QImage screen(EndToEndApp &app, const QString &name)
{
    const QString path = app.root() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!onDisplay(app, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}))
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

bool isColour(QRgb pixel, QRgb colour)
{
    return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF);
}

// The bounding box of the pixels of one colour in the toolbar's band (the top 80 pixels).
QRect toolbarBox(const QImage &image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < std::min(80, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isColour(image.pixel(x, y), colour))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Bands of rows in `area` holding at least `count` pixels of the colour, apart by a row without:
// one per line of text drawn in it.
int bandsOf(const QImage &image, QRgb colour, const QRect &area, int count)
{
    int bands = 0;
    bool inside = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int found = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            found += isColour(image.pixel(x, y), colour);
        if (found >= count && !inside)
            ++bands;
        inside = found >= count;
    }
    return bands;
}

int pixelsWhere(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixel(x, y));
    }
    return count;
}

} // namespace

class TestLiveWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"xdotool", "xprop", "openbox", "import"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QLatin1String(tool) + QStringLiteral(" is needed: run scripts/setup")));
        }
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void spokenLinesReachTheWindowAndTheStrip()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        HelperProcess manager;
        QVERIFY2(startWindowManager(app, manager), "openbox did not take the display");
        const QString mainId = windowNamed(app, QStringLiteral("闻澜"));
        QVERIFY2(!mainId.isEmpty(), "the main window is not on the display");

        // Three sentences to the microphone while the computer's sound is captured too.
        const QStringList sentences = SpeechFixture::meetingSentences().mid(0, 3);
        const auto fixture = SpeechFixture::make(sentences, QStringLiteral("slt"), 1.2, 0.5);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "both"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^系统声音采集启动"), 30000, from).hasMatch());
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 90000, from).hasMatch());

        // Each row: the English in "muted", its Chinese below in "ink"; nothing else in the list
        // is drawn in ink. Translation may lag the recogniser: look again until all three are there.
        const QRgb ink = qRgb(0x3F, 0x38, 0x2F);
        const QRgb muted = qRgb(0x9C, 0x90, 0x83);
        QImage live;
        QRect list;
        int chinese = 0;
        for (int attempt = 0; attempt < 15 && chinese < 3; ++attempt) {
            QTest::qWait(attempt == 0 ? 1500 : 2000);
            live = snapshot(app, QStringLiteral("live"));
            QVERIFY(!live.isNull());
            // Below the toolbar and a silence hint that may come, above the status bar.
            list = QRect(0, 120, live.width() - 16, live.height() - 170);
            chinese = bandsOf(live, ink, list, 3);
        }
        QVERIFY2(chinese >= 3, qPrintable(QStringLiteral("%1 Chinese lines in the list").arg(chinese)));
        QVERIFY(bandsOf(live, muted, list, 3) >= 3);

        // The main window goes under the place the strip takes (the bottom middle of the screen).
        QVERIFY(xdotool(app, {"windowmove", "--sync", mainId, "380", "420"}));
        QTest::qWait(500);
        const QImage listening = snapshot(app, QStringLiteral("listening"));
        // The strip's button is the first of the four tool icons at the toolbar's right end
        // (17 px each, 10 px apart, 12 px margin), level with the soft "暂停" capsule.
        const QRect pause = toolbarBox(listening, qRgb(0xFB, 0xE8, 0xD8));
        QVERIFY2(!pause.isEmpty(), "no pause capsule in the toolbar");
        const int stripButtonX = listening.width() - 12 - 4 * 17 - 3 * 10 + 8;
        from = app.messages().size();
        QVERIFY(xdotool(app, {"mousemove", "--window", mainId, QString::number(stripButtonX),
                              QString::number(pause.center().y()), "click", "1"}));
        QVERIFY(app.waitForLog(QStringLiteral("^悬浮字幕条已打开$"), 15000, from).hasMatch());
        const QString stripId = windowNamed(app, QStringLiteral("悬浮字幕条"));
        QVERIFY2(!stripId.isEmpty(), "the strip window is not on the display");
        QTest::qWait(1000);

        const QRect strip = geometry(app, stripId);
        const QRect main = geometry(app, mainId);
        QVERIFY2(strip.width() > 100 && strip.height() > 50, "the strip has no size");
        const QRect overlap = strip & main;
        QVERIFY2(overlap.width() > 100 && overlap.height() > 50, "the strip is not over the main window");
        const QImage shot = screen(app, QStringLiteral("root"));
        QVERIFY2(!shot.isNull(), "no picture of the screen");
        const QString pictures =
            qEnvironmentVariable("VORNALIS_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/gallery");
        QDir().mkpath(pictures);
        shot.save(pictures + QStringLiteral("/walk-strip-over-main.png"));

        // Where the two meet, the strip's dark glass covers the main window's light canvas.
        const auto dark = [](QRgb pixel) { return qGray(pixel) < 80; };
        const int covered = pixelsWhere(shot, overlap, dark);
        QVERIFY2(
            covered > overlap.width() * overlap.height() / 2,
            qPrintable(QStringLiteral("%1 of %2 pixels dark").arg(covered).arg(overlap.width() * overlap.height())));
        // The newest line's Chinese is the only text drawn in full white; older text is dimmer.
        const auto white = [](QRgb pixel) { return isColour(pixel, qRgb(255, 255, 255)); };
        const int newest = pixelsWhere(shot, strip, white);
        QVERIFY2(newest > 300, qPrintable(QStringLiteral("%1 white pixels on the strip").arg(newest)));
        const auto dim = [](QRgb pixel) { return qGray(pixel) > 60 && qGray(pixel) < 200; };
        QVERIFY2(pixelsWhere(shot, strip, dim) > 100, "no older line or English under the newest one");

        // What was said is kept: the lines with their Chinese.
        QVERIFY(app.post(QStringLiteral("stop")));
        const QJsonArray saved = lines(app.finishedConversation());
        QVERIFY2(saved.size() >= 3, qPrintable(QStringLiteral("%1 lines saved").arg(saved.size())));
        for (const QJsonValue &segment : saved) {
            const QJsonObject line = segment.toObject();
            QVERIFY2(hasChinese(line.value(QStringLiteral("chinese")).toString()),
                     qPrintable(line.value(QStringLiteral("english")).toString()));
        }
        QVERIFY2(chinese >= saved.size(), "a saved line has no Chinese line in the list");
        QVERIFY(wordAccuracy(saved, sentences) >= 0.5);
        QVERIFY(app.quit());
    }
};

QTEST_MAIN(TestLiveWalk)
#include "tst_LiveWalk.moc"
