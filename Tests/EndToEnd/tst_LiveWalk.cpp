// The real application under a window manager: spoken sentences become rows with their Chinese
// lines in the main window, and the subtitle strip, opened from the toolbar, shows the newest line
// above another program's window that has just been brought to the front.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"
#include "Support/HelperProcess.h"
#include "Support/WindowPixels.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

using namespace ConversationChecks;
using namespace WindowPixels;

namespace {

// The other program: this test binary started with this argument shows one plain window.
const char *const otherWindowArgument = "--other-window";
const QString otherWindowTitle = QStringLiteral("another program");
const QColor otherWindowColour(0x4A, 0x78, 0xC0);

int showOtherWindow(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(otherWindowTitle);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, otherWindowColour);
    window.setPalette(palette);
    window.resize(1160, 420);
    window.show();
    return application.exec();
}

// Kept in the build folder beside the gallery, for people to look at.
void keep(const QImage &image, const QString &name)
{
    const QString folder =
        qEnvironmentVariable("VORNALIS_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/gallery");
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/walk-") + name + QStringLiteral(".png"));
}

} // namespace

class TestLiveWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"xdotool", "xprop", "openbox", "scrot"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QLatin1String(tool) + QStringLiteral(" is needed: run scripts/setup")));
        }
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void spokenLinesReachTheWindowAndTheStrip()
    {
        EndToEndApp app(EndToEndApp::Options{.windowManager = true});
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const QString mainId = app.windowNamed(QStringLiteral("闻澜"));
        QVERIFY2(!mainId.isEmpty(), "the main window is not on the display");

        // Another program's window over the bottom of the screen, where the strip opens.
        HelperProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), app.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QVERIFY(
            other.start(QCoreApplication::applicationFilePath(), {QLatin1String(otherWindowArgument)}, environment));
        const QString otherId = app.windowNamed(otherWindowTitle);
        QVERIFY2(!otherId.isEmpty(), "the other window is not on the display");
        QVERIFY(app.xdotool({"windowmove", "--sync", otherId, "60", "560"}));
        QVERIFY(app.xdotool({"windowmove", "--sync", mainId, "20", "30"}));
        QVERIFY(app.xdotool({"windowactivate", "--sync", mainId}));

        // Three sentences to the microphone while the computer's sound is captured too.
        const QStringList sentences = SpeechFixture::meetingSentences().mid(0, 3);
        const auto fixture = SpeechFixture::make(sentences, QStringLiteral("slt"), 1.2, 0.5);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "both"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^开始聆听$"), 30000, from).hasMatch());
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 90000, from).hasMatch());

        // Each row: the English in "muted", its Chinese right under it in "ink". Translation may
        // lag the recogniser: look again until all three are there.
        const QImage live =
            app.snapshotWhen(QStringLiteral("live"), [](const QImage &image) { return rowsWithChinese(image) >= 3; });
        QVERIFY(!live.isNull());
        const int chinese = rowsWithChinese(live);
        keep(live, QStringLiteral("live-rows"));
        QVERIFY2(chinese >= 3, qPrintable(QStringLiteral("%1 rows with a Chinese line in the list").arg(chinese)));

        // The strip's button is the first of the four tool icons at the toolbar's right end
        // (15 px each, 10 px apart, 12 px margin), level with the soft "暂停" capsule.
        const QRect pause = toolbarBox(live, accentSoft);
        QVERIFY2(!pause.isEmpty(), "no pause capsule in the toolbar");
        const int stripButtonX = live.width() - 12 - 4 * 15 - 3 * 10 + 8;
        from = app.messages().size();
        QVERIFY(app.xdotool({"mousemove", "--window", mainId, QString::number(stripButtonX),
                             QString::number(pause.center().y()), "click", "1"}));
        QVERIFY(app.waitForLog(QStringLiteral("^悬浮字幕条已打开$"), 30000, from).hasMatch());
        const QString stripId = app.windowNamed(QStringLiteral("悬浮字幕条"));
        QVERIFY2(!stripId.isEmpty(), "the strip window is not on the display");
        // Opening it left the focus with the main window, also once the window manager has mapped it.
        QVERIFY(app.xdotool({"search", "--sync", "--onlyvisible", "--name", "^悬浮字幕条$"}));
        QCOMPARE(app.xdotool({"getactivewindow"}).value_or(QString()), mainId);

        // Back to the other program: the strip stays above it.
        QVERIFY(app.xdotool({"mousemove", "5", "1000"}));
        QVERIFY(app.xdotool({"windowactivate", "--sync", otherId}));
        const QRect strip = app.windowGeometry(stripId);
        const QRect overlap = strip & app.windowGeometry(otherId);
        QVERIFY2(overlap.width() > 600 && overlap.height() > 100, "the strip is not over the other window");
        // Where the two meet, the strip's dark glass covers the other window's blue, once the
        // window manager has restacked them and both have drawn.
        const auto dark = [](QRgb pixel) { return qGray(pixel) < 60; };
        const int area = overlap.width() * overlap.height();
        const QString screen = app.root() + QStringLiteral("/screen.png");
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(
            // NOLINTNEXTLINE(bugprone-assignment-in-if-condition): each try takes a new picture
            !(shot = app.screenshot(screen)).isNull() && pixelsWhere(shot, overlap, dark) > area * 3 / 4, 60000);
        keep(shot, QStringLiteral("strip-over-window"));
        const int covered = pixelsWhere(shot, overlap, dark);
        QVERIFY2(covered > area * 3 / 4, qPrintable(QStringLiteral("%1 of %2 pixels dark").arg(covered).arg(area)));
        // The newest line's Chinese is the only text drawn in full white; the line before it and
        // the English are dimmer.
        const int newest = pixelsWhere(shot, strip, [](QRgb pixel) { return same(pixel, qRgb(255, 255, 255)); });
        QVERIFY2(newest > 300, qPrintable(QStringLiteral("%1 white pixels on the strip").arg(newest)));
        const auto dim = [](QRgb pixel) { return qGray(pixel) > 60 && qGray(pixel) < 200; };
        QVERIFY2(pixelsWhere(shot, strip, dim) > 100, "no older line or English under the newest one");

        // What was said is kept: the lines with their Chinese.
        QVERIFY(app.post(QStringLiteral("stop")));
        const QJsonArray saved = lines(app.finishedConversation());
        QVERIFY2(saved.size() >= 3, qPrintable(QStringLiteral("%1 lines saved").arg(saved.size())));
        for (const QJsonValue segment : saved) {
            const QJsonObject line = segment.toObject();
            QVERIFY2(hasChinese(line.value(QStringLiteral("chinese")).toString()),
                     qPrintable(line.value(QStringLiteral("english")).toString()));
        }
        QVERIFY2(chinese >= saved.size(), "a saved line has no Chinese line in the list");
        QVERIFY(wordAccuracy(saved, sentences) >= 0.5);
        QVERIFY(app.quit());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], otherWindowArgument) == 0)
        return showOtherWindow(argc, argv);
    QApplication application(argc, argv);
    TestLiveWalk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LiveWalk.moc"
