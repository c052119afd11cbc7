// One person's day with the real application, from its first launch to quitting, on a virtual
// display with a window manager, a private session bus and sound server: clicks and keys with
// xdotool, speech played into the computer's output and into the room the microphone hears, and
// a picture of the screen after every step in build/walk/.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"
#include "Support/SinkMonitor.h"
#include "Support/WindowPixels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace ConversationChecks;
using namespace WindowPixels;

namespace {

// The first run of at least two Han characters in `text`: a word a person would search for.
QString chineseWord(const QString &text)
{
    static const QRegularExpression run(QStringLiteral("\\p{Han}{2}"));
    return run.match(text).captured(0);
}

QJsonObject lineFrom(const QJsonObject &record, const QString &origin)
{
    for (const QJsonValue line : lines(record)) {
        if (line.toObject().value(QStringLiteral("origin")).toString() == origin)
            return line.toObject();
    }
    return {};
}

// The detail's selected tab: the soft accent pill in its header.
QRect selectedTab(const QImage &window)
{
    const int row = firstRowWith(window, accentSoft, 80, 20);
    return row > 0 ? colourBox(window, accentSoft, QRect(0, row, window.width(), 30)) : QRect();
}

} // namespace

class TestWholeAppWalk : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EndToEndApp> m_app;
    QString m_pictures;
    int m_step = 0;
    bool m_failed = false;
    QString m_window;
    QRect m_start; // "新对话"
    QRect m_pause; // "暂停" while listening
    QString m_spokenByComputer;
    QString m_spokenInRoom;
    QString m_computerWav;
    QString m_roomWav;
    QString m_stripWav;
    QJsonObject m_first; // the first conversation as saved
    QRect m_card;        // its card in the list
    QRect m_tab;         // the detail's selected tab
    QString m_find;      // the glossary rule
    const QString m_replace = QStringLiteral("Morvin");

    // The whole screen after a step, numbered and named by it.
    QImage shot(const QString &name)
    {
        qInfo().noquote() << QTime::currentTime().toString() << name;
        const QString path = m_pictures + QStringLiteral("/%1-%2.png").arg(++m_step, 2, 10, QLatin1Char('0')).arg(name);
        return m_app->screenshot(path);
    }

    // The main window as the application draws it, 520 × 640, for the checks; kept beside the
    // screenshots.
    QImage window(const QString &name)
    {
        QImage image = m_app->snapshot(name);
        image.save(m_pictures + QStringLiteral("/window/") + name + QStringLiteral(".png"));
        return image;
    }

    // The main window once it shows what `ready` looks for (or as it is when that never came).
    QImage windowWhen(const QString &name, const std::function<bool(const QImage &)> &ready)
    {
        QImage image = m_app->snapshotWhen(name, ready);
        image.save(m_pictures + QStringLiteral("/window/") + name + QStringLiteral(".png"));
        return image;
    }

    // The whole screen once it shows what `ready` looks for (or as it is when that never came).
    QImage shotWhen(const QString &name, const std::function<bool(const QImage &)> &ready)
    {
        const QString scratch = m_app->root() + QStringLiteral("/scratch.png");
        QDeadlineTimer deadline(60000);
        QImage image;
        // NOLINTNEXTLINE(bugprone-assignment-in-if-condition): each try takes a new picture
        while ((image = m_app->screenshot(scratch)).isNull() || !ready(image)) {
            if (deadline.hasExpired())
                break;
            QTest::qWait(100);
        }
        return shot(name);
    }

    int mark() { return int(m_app->messages().size()); }

    bool logged(const QString &pattern, int from, int timeoutMs = 30000)
    {
        return m_app->waitForLog(pattern, timeoutMs, from).hasMatch();
    }

    bool play(const QString &file, const QString &sink) { return m_app->pulse().play(file, sink); }

private slots:
    void initTestCase()
    {
        for (const char *tool : {"xdotool", "openbox", "scrot", "xmessage", "parec", "paplay"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is needed: run scripts/setup").arg(QString::fromLatin1(tool))));
        }
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
        m_pictures = qEnvironmentVariable("VORNALIS_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/walk");
        QDir(m_pictures).removeRecursively();
        QVERIFY(QDir().mkpath(m_pictures + QStringLiteral("/window")));

        m_app = std::make_unique<EndToEndApp>(EndToEndApp::Options{.onboardingSeen = false, .windowManager = true});
        if (!m_app->failure().isEmpty())
            QFAIL(qPrintable(m_app->failure()));

        // What the other side says through the computer, what the user says in the room, and a
        // last line for the subtitle strip.
        const QStringList sentences = SpeechFixture::meetingSentences();
        m_spokenByComputer = sentences.at(3);
        m_spokenInRoom = sentences.at(0);
        m_computerWav = m_app->root() + QStringLiteral("/computer.wav");
        m_roomWav = m_app->root() + QStringLiteral("/room.wav");
        m_stripWav = m_app->root() + QStringLiteral("/strip.wav");
        for (const auto &[text, path] :
             {std::pair{m_spokenByComputer, m_computerWav}, std::pair{m_spokenInRoom, m_roomWav},
              std::pair{sentences.at(4), m_stripWav}}) {
            const auto fixture = SpeechFixture::make({text}, QStringLiteral("slt"), 1.0, 0.5);
            QVERIFY(fixture);
            QVERIFY(writeSpeech(*fixture, path));
        }
    }

    void init()
    {
        if (m_failed)
            QSKIP("an earlier step of the walk failed");
    }

    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        m_failed = true;
        // What the application said last, for whoever reads the failure.
        QStringList messages = m_app->messages();
        messages.removeIf([](const QString &message) { return message.startsWith(QStringLiteral("快照已保存")); });
        for (const QString &message : messages.mid(std::max<qsizetype>(0, messages.size() - 40)))
            qInfo().noquote() << "log:" << message;
    }

    void onboardingPagesThrough()
    {
        const QString sheet = m_app->windowNamed(QStringLiteral("新手引导"));
        QVERIFY2(!sheet.isEmpty(), "the onboarding did not open on the first launch");
        QVERIFY(logged(QStringLiteral("^引导页检查: "), 0));
        // Centred over the main window, as it is when opened from the menu: the window manager
        // framed the window after the sheet had opened.
        const QString main = m_app->windowNamed(QStringLiteral("闻澜"));
        QVERIFY(!main.isEmpty());
        const auto offCentre = [&] {
            const QPoint apart = m_app->windowGeometry(sheet).center() - m_app->windowGeometry(main).center();
            return std::max(std::abs(apart.x()), std::abs(apart.y()));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(offCentre() <= 4, qPrintable(QStringLiteral("%1 px off").arg(offCentre())), 5000);
        shot(QStringLiteral("onboarding-welcome"));

        // "下一步" twice, then "开始使用" in its place at the footer's right.
        const QPoint footerButton(492, 565);
        int from = mark();
        QVERIFY(m_app->click(sheet, footerButton));
        QVERIFY(logged(QStringLiteral("^引导页检查: 麦克风 已授权 · 语音识别 已授权 · 电脑声音 已授权"), from));
        shot(QStringLiteral("onboarding-permissions"));
        from = mark();
        QVERIFY(m_app->click(sheet, footerButton));
        QVERIFY(logged(QStringLiteral("^引导页检查: .* 识别模型 "), from));
        shot(QStringLiteral("onboarding-readiness"));
        QVERIFY(m_app->click(sheet, footerButton));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("新手引导")), 30000);

        m_window = m_app->windowNamed(QStringLiteral("闻澜"));
        QVERIFY2(!m_window.isEmpty(), "the main window is not on the screen");
        // It first shows whole on the 1280 × 1024 screen, status bar included.
        const QRect first = m_app->windowGeometry(m_window);
        QVERIFY2(
            first.top() >= 0 && first.bottom() < 1024 && first.height() >= 600,
            qPrintable(
                QStringLiteral("%1,%2 %3×%4").arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height())));
        // Where the person keeps it: at the screen's top left, whole.
        QVERIFY(m_app->xdotool({"windowmove", "--sync", m_window, "0", "30"}));
        shot(QStringLiteral("main-window"));
    }

    void chooseBothAndStart()
    {
        const QImage idle = window(QStringLiteral("idle"));
        QVERIFY(!idle.isNull());
        const QRect toolbar(0, 0, idle.width(), 80);
        // "新对话" is the one filled accent capsule; the source pills end 10 px left of it, the
        // chosen one on a soft accent capsule.
        m_start = filledBox(idle, accent, toolbar);
        QVERIFY2(m_start.width() > 40 && m_start.height() > 15, "no filled capsule in the toolbar");
        const int pillsRight = m_start.left() - 11;
        const int y = m_start.center().y();

        // "听我说" first, then "同时听": the soft capsule follows the choice.
        QVERIFY(m_app->click(m_window, QPoint(30, y)));
        QTRY_VERIFY_WITH_TIMEOUT(filledBox(window(QStringLiteral("mine")), accentSoft, toolbar).left() < 30, 30000);
        QVERIFY(m_app->click(m_window, QPoint(pillsRight - 18, y)));
        QTRY_VERIFY_WITH_TIMEOUT(
            filledBox(window(QStringLiteral("both")), accentSoft, toolbar).right() > pillsRight - 8, 30000);
        shot(QStringLiteral("both-chosen"));

        const int from = mark();
        QVERIFY(m_app->click(m_window, m_start.center()));
        QVERIFY(logged(QStringLiteral("^开始会话 音源=both$"), from));
        QVERIFY(logged(QStringLiteral("^麦克风采集启动"), from));
        QVERIFY(logged(QStringLiteral("^系统声音采集启动"), from));
        QVERIFY(logged(QStringLiteral("^开始聆听$"), from));
        const QImage listening = windowWhen(QStringLiteral("listening"), [&toolbar](const QImage &image) {
            return !filledBox(image, accentSoft, toolbar).isEmpty() && filledBox(image, accent, toolbar).isEmpty();
        });
        m_pause = filledBox(listening, accentSoft, toolbar);
        QVERIFY2(!m_pause.isEmpty() && filledBox(listening, accent, toolbar).isEmpty(),
                 "the toolbar does not show 暂停");
        shot(QStringLiteral("listening"));
    }

    void speechBecomesRows()
    {
        const QImage before = window(QStringLiteral("rows-before"));
        // The other side through the computer's output, then the user into the microphone.
        QVERIFY(play(m_computerWav, PulseTestServer::outputSink));
        QVERIFY(play(m_roomWav, PulseTestServer::roomSink));
        // Rows start at the list's left margin, where the centred listening hint leaves the
        // canvas empty: two rows' worth of ink, and channel tags as soft accent chips, once the
        // last line is finished and translated.
        const QRect rowStarts(0, 120, 100, before.height() - 170);
        const QPoint canvas(2, rowStarts.center().y());
        const QImage rows = windowWhen(QStringLiteral("rows"), [&](const QImage &image) {
            return inkBox(image, rowStarts, canvas).height() > 80 && rowsWithChinese(image) >= 2;
        });
        shot(QStringLiteral("rows"));
        QVERIFY2(inkBox(before, rowStarts, canvas).isEmpty(), "something was at the rows' place before the speech");
        const QRect ink = inkBox(rows, rowStarts, canvas);
        QVERIFY2(ink.height() > 80, qPrintable(QStringLiteral("rows %1 px high").arg(ink.height())));
        QVERIFY2(!colourBox(rows, accentSoft, rowStarts).isEmpty(), "no channel tags next to the rows");
    }

    void stripOverAnotherWindow()
    {
        // The strip icon is the fourth of the tool icons from the right (15 px, 10 px apart).
        const QPoint stripIcon(520 - 12 - 8 - 3 * 25, m_start.center().y());
        QVERIFY(m_app->click(m_window, stripIcon));
        const QString strip = m_app->windowNamed(QStringLiteral("悬浮字幕条"));
        QVERIFY2(!strip.isEmpty(), "the subtitle strip did not open");
        const QRect frame = m_app->windowGeometry(strip);
        QVERIFY(frame.width() > 100);

        // Another program comes to the front, over the whole screen.
        QProcess other;
        other.setProcessEnvironment([this] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), m_app->display());
            return environment;
        }());
        other.start(QStringLiteral("xmessage"),
                    {QStringLiteral("-geometry"), QStringLiteral("1280x1024+0+0"), QStringLiteral("another program")});
        QVERIFY(other.waitForStarted());
        const QString otherWindow = m_app->windowNamed(QStringLiteral("xmessage"));
        QVERIFY2(!otherWindow.isEmpty(), "the other program's window did not open");
        QVERIFY(m_app->xdotool({"windowactivate", "--sync", otherWindow}));
        // Once the window manager has restacked them, the strip's dark glass is over the other
        // program's light window.
        const QRect inside = frame.adjusted(8, 8, -8, -8);
        const auto glass = [](QRgb pixel) { return qGray(pixel) < 60; };
        const QImage covered = shotWhen(QStringLiteral("strip-over-another-window"), [&](const QImage &image) {
            return pixelsWhere(image, inside & image.rect(), glass) > inside.width() * inside.height() / 2;
        });
        QVERIFY(!covered.isNull());

        // The newest line reaches the strip, which stays in front.
        QVERIFY(play(m_stripWav, PulseTestServer::outputSink));
        const QImage newest = shotWhen(QStringLiteral("strip-newest-line"), [&](const QImage &image) {
            return differingPixels(covered, image, inside & image.rect()) > 200;
        });
        const QRect visible = inside & covered.rect();
        const QRect outside(0, 0, covered.width(), std::max(0, frame.top() - 40));
        QVERIFY2(differingPixels(covered, newest, visible) > 200, "the strip did not show the newest line");
        QCOMPARE(differingPixels(covered, newest, outside), 0);
        const QRect text = inkBox(newest, visible, visible.topLeft());
        QVERIFY2(text.width() > 100, "no text on the strip");

        other.terminate();
        other.waitForFinished(5000);
        QVERIFY(m_app->xdotool({"windowactivate", "--sync", m_window}));
    }

    void hotKeyPausesAndResumes()
    {
        int from = mark();
        QVERIFY(m_app->xdotool({"key", "super+alt+l"}));
        QVERIFY(logged(QStringLiteral("^暂停$"), from));
        shot(QStringLiteral("paused-by-hot-key"));
        from = mark();
        QVERIFY(m_app->xdotool({"key", "super+alt+l"}));
        QVERIFY(logged(QStringLiteral("^继续$"), from));
    }

    void endAndFindInTheList()
    {
        // "结束" sits right of the pause capsule.
        int from = mark();
        QVERIFY(m_app->click(m_window, QPoint(m_pause.right() + 24, m_pause.center().y())));
        QVERIFY(logged(QStringLiteral("^结束会话$"), from));
        m_first = m_app->finishedConversation();
        const QJsonArray saved = lines(m_first);
        QSet<QString> origins;
        for (const QJsonValue value : saved) {
            const QJsonObject line = value.toObject();
            qInfo().noquote() << line.value(QStringLiteral("origin")).toString()
                              << line.value(QStringLiteral("english")).toString() << "|"
                              << line.value(QStringLiteral("chinese")).toString();
            QVERIFY(hasChinese(line.value(QStringLiteral("chinese")).toString()));
            origins.insert(line.value(QStringLiteral("origin")).toString());
        }
        QCOMPARE(origins, (QSet<QString>{QStringLiteral("我"), QStringLiteral("电脑")}));
        // The replay buttons come with the archived audio.
        QTRY_VERIFY_WITH_TIMEOUT(
            // NOLINTNEXTLINE(bugprone-assignment-in-if-condition): each try reads the record again
            (m_first = m_app->savedConversations().value(0, {})).contains(QStringLiteral("audioFiles")), 60000);

        const QImage list = windowWhen(QStringLiteral("list"),
                                       [](const QImage &image) { return firstRowWith(image, surface, 80, 200) > 0; });
        shot(QStringLiteral("conversation-list"));
        const int card = firstRowWith(list, surface, 80, 200);
        QVERIFY2(card > 0, "no conversation card in the list");
        m_card = QRect(20, card, list.width() - 40, 30);

        // The search field is the header's last item, 180 px wide, above the cards.
        const QRect header(list.width() - 20 - 180, m_start.bottom() + 12, 180, card - m_start.bottom() - 16);
        const QRect field = inkBox(list, header, QPoint(4, header.center().y()));
        QVERIFY2(field.width() > 100, "no search field above the list");
        QVERIFY(m_app->click(m_window, field.center()));
        const auto cardShown = [this](const QString &name) {
            return same(window(name).pixel(m_card.center().x(), m_card.top() + 2), surface);
        };
        QVERIFY(m_app->type(QStringLiteral("澜澜澜")));
        QTRY_VERIFY_WITH_TIMEOUT(!cardShown(QStringLiteral("search-none")), 30000);
        shot(QStringLiteral("search-nothing-found"));

        const QString word =
            chineseWord(lineFrom(m_first, QStringLiteral("电脑")).value(QStringLiteral("chinese")).toString());
        QVERIFY2(!word.isEmpty(), "the computer's line has no Chinese word");
        QVERIFY(m_app->xdotool({"key", "ctrl+a", "BackSpace"}));
        QVERIFY(m_app->type(word));
        QTRY_VERIFY_WITH_TIMEOUT(cardShown(QStringLiteral("search-found")), 30000);
        shot(QStringLiteral("search-found"));
        m_find = word;
    }

    void openReadBackAndReplay()
    {
        QVERIFY(m_app->click(m_window, m_card.center()));
        const QImage detail = windowWhen(QStringLiteral("detail"), [](const QImage &image) {
            const QRect tab = selectedTab(image);
            return !tab.isEmpty() && replaySymbols(image, tab.bottom() + 10).size() >= 2;
        });
        shot(QStringLiteral("read-back"));
        m_tab = selectedTab(detail);
        QVERIFY2(!m_tab.isEmpty(), "the detail's tabs are not drawn");
        const QList<QRect> replays = replaySymbols(detail, m_tab.bottom() + 10);
        QVERIFY2(replays.size() >= 2, qPrintable(QStringLiteral("%1 replay buttons").arg(replays.size())));

        // The second line sounds on the output, and nothing did before the click.
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.heardSoFar().size() > 10, 30000);
        QVERIFY(m_app->click(m_window, replays.at(1).center()));
        QTRY_VERIFY_WITH_TIMEOUT(SinkMonitor::loudness(monitor.heardSoFar(), 0.02).windows >= 25, 60000);
        const QList<double> levels = monitor.stop();
        shot(QStringLiteral("second-line-played"));
        const SinkMonitor::Loudness heard = SinkMonitor::loudness(levels, 0.02);
        QVERIFY2(heard.windows >= 25, qPrintable(QStringLiteral("%1 loud windows").arg(heard.windows)));
        QVERIFY2(heard.first > 10, "the output played something before the replay was pressed");
    }

    void collectAWordIntoTheBook()
    {
        QVERIFY(m_app->click(m_window, QPoint(m_tab.center().x() + m_tab.width() + 2, m_tab.center().y())));
        // Shown once the selected pill has moved to the review tab and its lines are drawn.
        const QImage review = windowWhen(QStringLiteral("review"), [this](const QImage &image) {
            return selectedTab(image).left() > m_tab.right() && !replaySymbols(image, m_tab.bottom() + 10).isEmpty();
        });
        const QList<QRect> replays = replaySymbols(review, m_tab.bottom() + 10);
        QVERIFY2(!replays.isEmpty(), "no line on the review tab");
        const QRect words(columnLeft, replays.first().bottom() + 2, 200, 24);
        const QRect firstWord = boxWhere(review, words, dark);
        QVERIFY2(!firstWord.isEmpty(), "no words under the first line");
        QVERIFY(m_app->click(m_window, QPoint(firstWord.left() + 3, firstWord.center().y())));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->savedVocabulary().size(), 1, 30000);
        const QImage collected = windowWhen(QStringLiteral("collected"), [&words](const QImage &image) {
            return !boxWhere(image, words, [](QRgb p) { return near(p, accent); }).isEmpty();
        });
        QVERIFY2(!boxWhere(collected, words, [](QRgb p) { return near(p, accent); }).isEmpty(),
                 "the collected word does not look collected");
        shot(QStringLiteral("word-collected"));

        const QJsonObject item = m_app->savedVocabulary().first().toObject();
        const QString sentence = lines(m_first).first().toObject().value(QStringLiteral("english")).toString();
        QVERIFY(sentence.startsWith(item.value(QStringLiteral("word")).toString(), Qt::CaseInsensitive));
        QCOMPARE(item.value(QStringLiteral("sentenceEN")).toString(), sentence);

        // The book lists it: a card, where an empty book shows its empty state.
        QVERIFY(m_app->keys(m_window, {"ctrl+j"}));
        const QString book = m_app->windowNamed(QStringLiteral("生词本"));
        QVERIFY2(!book.isEmpty(), "the vocabulary book did not open");
        const QRect frame = m_app->windowGeometry(book);
        const auto entryShown = [&frame](const QImage &image) {
            const QRect list = QRect(frame.left(), frame.top() + 60, frame.width(), 120) & image.rect();
            return inkBox(image, list, QPoint(frame.right() - 4, frame.bottom() - 4)).height() > 30;
        };
        const QImage screen = shotWhen(QStringLiteral("vocabulary-book"), entryShown);
        QVERIFY2(entryShown(screen), "the book shows no entry");
        QVERIFY(m_app->keys(book, {"Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("生词本")), 30000);
    }

    void exportSubtitlesThroughTheSaveDialog()
    {
        // "导出" sits left of the delete symbol, the header's last item; the subtitles are the
        // menu's third entry.
        const QString exported = m_app->root() + QStringLiteral("/walk.srt");
        const QStringList shown = m_app->shownWindows();
        QVERIFY(m_app->click(m_window, QPoint(520 - 14 - 16 - 10 - 18, m_tab.center().y())));
        const QString menu = m_app->waitForMenu(shown, 3);
        QVERIFY2(!menu.isEmpty(), "the export menu did not open");
        QVERIFY(m_app->chooseMenuEntry(menu, 3, 3));
        const QString dialog = m_app->windowNamed(QStringLiteral("导出"));
        QVERIFY2(!dialog.isEmpty(), "the save dialog did not open");
        shot(QStringLiteral("save-dialog"));
        QVERIFY(m_app->xdotool({"windowfocus", "--sync", dialog}));
        QVERIFY(m_app->xdotool({"key", "ctrl+a"}));
        QVERIFY(m_app->xdotool({"type", "--delay", "20", exported}));
        QVERIFY(m_app->xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(exported).size() > 0, 30000);
        // No file manager here: a notice says where the file is.
        const QString notice = m_app->windowNamed(QStringLiteral("没有找到需要的程序"));
        QVERIFY2(!notice.isEmpty(), "nothing said where the file is");
        shot(QStringLiteral("export-notice"));
        QVERIFY(m_app->keys(notice, {"Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("没有找到需要的程序")), 30000);
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString srt = QString::fromUtf8(file.readAll());
        QVERIFY2(srt.startsWith(QStringLiteral("1\n00:00:")) || srt.startsWith(QStringLiteral("1\r\n00:00:")),
                 qPrintable(srt.left(80)));
        QCOMPARE(srt.count(QStringLiteral(" --> ")), lines(m_first).size());
        QVERIFY(srt.contains(lineFrom(m_first, QStringLiteral("电脑")).value(QStringLiteral("chinese")).toString()));
        shot(QStringLiteral("exported"));
    }

    void addAGlossaryRule()
    {
        // The glossary icon is the second from the right.
        QVERIFY(m_app->click(m_window, QPoint(520 - 12 - 8 - 25, m_start.center().y())));
        const QString glossary = m_app->windowNamed(QStringLiteral("词库"));
        QVERIFY2(!glossary.isEmpty(), "the glossary did not open");
        // "添加规则" is left of "完成", which has the focus; the new rule's first field takes it,
        // drawn as a new row in the sheet.
        const QRect sheet = m_app->windowGeometry(glossary);
        const QImage empty = m_app->screenshot(m_app->root() + QStringLiteral("/scratch.png"));
        QVERIFY(m_app->keys(glossary, {"shift+Tab", "space"}));
        shotWhen(QStringLiteral("glossary-new-rule"),
                 [&](const QImage &image) { return differingPixels(empty, image, sheet & image.rect()) > 200; });
        QVERIFY(m_app->type(m_find));
        QVERIFY(m_app->xdotool({"key", "Tab"}));
        QVERIFY(m_app->type(m_replace));
        const QString path = m_app->dataRoot() + QStringLiteral("/glossary.json");
        const auto saved = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(saved().contains(m_find.toUtf8()) && saved().contains(m_replace.toUtf8()),
                                  saved().constData(), 30000);
        shot(QStringLiteral("glossary-rule"));
        QVERIFY(m_app->keys(glossary, {"Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("词库")), 30000);
    }

    void secondConversationUsesTheRule()
    {
        const int from = mark();
        QVERIFY(m_app->click(m_window, m_start.center()));
        QVERIFY(logged(QStringLiteral("^开始会话 音源=both$"), from));
        QVERIFY(logged(QStringLiteral("^系统声音采集启动"), from));
        QVERIFY(logged(QStringLiteral("^开始聆听$"), from));
        QVERIFY(play(m_computerWav, PulseTestServer::outputSink));
        // Its line in the live list, translated with the rule.
        windowWhen(QStringLiteral("second-conversation-row"),
                   [](const QImage &image) { return rowsWithChinese(image) >= 1; });
        shot(QStringLiteral("second-conversation"));
    }

    void mainFontSliderEnlargesTheRows()
    {
        const QImage before = window(QStringLiteral("font-before"));
        const QRect middle(0, 90, before.width() - 16, before.height() - 140);
        const QRect textBefore = inkBox(before, middle, QPoint(before.width() - 4, middle.center().y()));
        QVERIFY2(textBefore.height() > 20, "no rows in the live list");

        // The form's first stop is the language picker, the next the main window's slider.
        QVERIFY(m_app->keys(m_window, {"ctrl+comma"}));
        const QString settings = m_app->windowNamed(QStringLiteral("设置"));
        QVERIFY2(!settings.isEmpty(), "the settings window did not open");
        const QRect placed = m_app->windowGeometry(settings);
        QVERIFY2(placed.top() >= 0 && placed.bottom() < 1024, qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                                             .arg(placed.x())
                                                                             .arg(placed.y())
                                                                             .arg(placed.width())
                                                                             .arg(placed.height())));
        QVERIFY(m_app->keys(settings, {"Tab", "End"}));
        const auto textOf = [&middle](const QImage &image) {
            return inkBox(image, middle, QPoint(image.width() - 4, middle.center().y()));
        };
        const QImage after = windowWhen(QStringLiteral("font-after"), [&](const QImage &image) {
            return textOf(image).height() > textBefore.height() + 20;
        });
        shot(QStringLiteral("settings-larger-text"));
        const QRect textAfter = textOf(after);
        QVERIFY2(textAfter.height() > textBefore.height() + 20,
                 qPrintable(QStringLiteral("%1 → %2").arg(textBefore.height()).arg(textAfter.height())));
        // Closed as any window, through the window manager.
        QVERIFY(m_app->xdotool({"windowactivate", "--sync", settings}));
        QVERIFY(m_app->xdotool({"key", "alt+F4"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("设置")), 30000);
    }

    void diagnosticsReportExported()
    {
        const QImage now = window(QStringLiteral("diagnostics-before"));
        // The stethoscope at the right end of the status bar.
        const QRect statusEnd(now.width() - 28, now.height() - 40, 24, 36);
        const QRect stethoscope = inkBox(now, statusEnd, QPoint(now.width() - 3, now.height() - 6));
        QVERIFY2(!stethoscope.isEmpty(), "no button at the end of the status bar");
        QVERIFY(m_app->click(m_window, stethoscope.center()));
        const QString diagnostics = m_app->windowNamed(QStringLiteral("运行状况"));
        QVERIFY2(!diagnostics.isEmpty(), "the diagnostics panel did not open");
        shot(QStringLiteral("diagnostics"));

        // "导出报告…" is two buttons left of "完成", which has the focus.
        QVERIFY(m_app->keys(diagnostics, {"shift+Tab", "shift+Tab", "space"}));
        const QString panel = m_app->windowNamed(QStringLiteral("存储"));
        QVERIFY2(!panel.isEmpty(), "the save panel did not open");
        const QString path = m_app->root() + QStringLiteral("/report.txt");
        QVERIFY(m_app->xdotool({"windowfocus", "--sync", panel}));
        QVERIFY(m_app->xdotool({"key", "ctrl+a"}));
        QVERIFY(m_app->xdotool({"type", "--delay", "20", path}));
        QVERIFY(m_app->xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 30000);
        // Nothing shows files here: the notice says where the report is.
        const QString notice = m_app->windowNamed(QStringLiteral("没有找到需要的程序"));
        QVERIFY2(!notice.isEmpty(), "nothing said where the file is");
        QVERIFY(m_app->keys(notice, {"Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("没有找到需要的程序")), 30000);
        QFile report(path);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QTRY_VERIFY_WITH_TIMEOUT(report.size() > 0, 30000);
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY(text.contains(QStringLiteral("诊断报告")));
        // After a day's conversations and an export the report holds nothing that was said.
        for (const QJsonObject &record : m_app->savedConversations()) {
            const QString held = transcriptTextIn(text, record);
            QVERIFY2(held.isEmpty(), qPrintable(held));
        }
        QVERIFY(!text.contains(QStringLiteral("walk.srt")));
        shot(QStringLiteral("report-exported"));
        QVERIFY(m_app->keys(diagnostics, {"Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isShown(QStringLiteral("运行状况")), 30000);
    }

    void quitSavesTheRunningConversation()
    {
        const int before = int(m_app->savedConversations().size());
        QVERIFY(m_app->keys(m_window, {"ctrl+q"}));
        QVERIFY2(m_app->waitForExit(), "the application did not quit cleanly");
        const QList<QJsonObject> saved = m_app->savedConversations();
        QVERIFY(saved.size() >= std::max(before, 2));
        const QJsonObject &second = saved.last();
        QVERIFY(!second.value(QStringLiteral("inProgress")).toBool());
        QVERIFY(second.value(QStringLiteral("id")) != m_first.value(QStringLiteral("id")));
        // The glossary pinned the word the first conversation used.
        const QString chinese = lineFrom(second, QStringLiteral("电脑")).value(QStringLiteral("chinese")).toString();
        qInfo().noquote() << "second conversation:" << chinese;
        QVERIFY2(chinese.contains(m_replace) && !chinese.contains(m_find), qPrintable(chinese));
    }
};

QTEST_MAIN(TestWholeAppWalk)
#include "tst_WholeAppWalk.moc"
