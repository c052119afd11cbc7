// A person's walk from a finished conversation to the vocabulary book, on the real application's
// virtual display: the card opened with a click, the second line replayed into the private sound
// server's output (whose monitor is recorded), a word collected on the review tab, the book opened.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>

using namespace ConversationChecks;

namespace {

const QRgb accent = qRgb(0xE9, 0x8E, 0x5A);
const QRgb accentSoft = qRgb(0xFB, 0xE8, 0xD8);
const QRgb surface = qRgb(0xFF, 0xFD, 0xF8);
// The left edge of the lines' column, where each line's replay symbol sits.
const int columnLeft = 28;

bool click(EndToEndApp &app, const QString &window, QPoint at)
{
    return app
        .xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"})
        .has_value();
}

// Close to `colour` also where the edges of a symbol are smoothed into the background.
bool near(QRgb pixel, QRgb colour)
{
    return std::abs(qRed(pixel) - qRed(colour)) < 40 && std::abs(qGreen(pixel) - qGreen(colour)) < 40
           && std::abs(qBlue(pixel) - qBlue(colour)) < 40;
}

bool dark(QRgb pixel)
{
    return qGray(pixel) < 110;
}

QRect boxWhere(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    QRect box;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int firstRowWith(const QImage &image, QRgb colour, int from, int count)
{
    for (int y = from; y < image.height(); ++y) {
        int found = 0;
        for (int x = 0; x < image.width(); ++x)
            found += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        if (found >= count)
            return y;
    }
    return -1;
}

// The lines' replay symbols below `from`, top to bottom: runs of accent rows at the column's
// left edge as tall as the 13-pixel symbol (the playback bar's larger button is left out).
QList<QRect> replaySymbols(const QImage &image, int from)
{
    const QRect band(columnLeft - 4, from, 24, image.height() - from);
    QList<QRect> symbols;
    QRect run;
    int gap = 0;
    for (int y = band.top(); y <= band.bottom() + 4; ++y) {
        const QRect row = y <= band.bottom() ? boxWhere(image, QRect(band.left(), y, band.width(), 1),
                                                        [](QRgb p) { return near(p, accent); })
                                             : QRect();
        if (!row.isEmpty()) {
            run |= row;
            gap = 0;
        } else if (!run.isEmpty() && ++gap > 3) {
            if (run.height() >= 8 && run.height() <= 18)
                symbols << run;
            run = QRect();
        }
    }
    return symbols;
}

// Root mean square of each 20 ms window of 16 kHz signed 16-bit samples.
QList<double> windowLevels(const QByteArray &pcm)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const int window = 320;
    QList<double> levels;
    for (qsizetype start = 0; start + window <= count; start += window) {
        double sum = 0;
        for (int i = 0; i < window; ++i) {
            const double v = samples[start + i] / 32768.0;
            sum += v * v;
        }
        levels << std::sqrt(sum / window);
    }
    return levels;
}

QJsonArray vocabItems(EndToEndApp &app)
{
    QFile file(app.dataRoot() + QStringLiteral("/vocab.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

} // namespace

class TestReviewWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is needed: run scripts/setup");
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            QSKIP("parec is needed: run scripts/setup");
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void replayTheSecondLineAndCollectAWord()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const QString id = app.windowNamed(QStringLiteral("闻澜"));
        QVERIFY2(!id.isEmpty(), "the main window is not on the display");

        // A conversation of three sentences fed to the microphone, then ended.
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0："), 30000, from).hasMatch());
        const auto fixture =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 3), QStringLiteral("slt"), 1.0, 1.0);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}, {"realtime", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 60000, from).hasMatch());
        QTest::qWait(2500); // the recogniser catches up with the audio fed at full speed
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        QJsonObject record = app.finishedConversation();
        QVERIFY2(lines(record).size() >= 2, "fewer than two lines were saved");
        // The replay buttons come with the archived audio.
        QTRY_VERIFY_WITH_TIMEOUT(
            // NOLINTNEXTLINE(bugprone-assignment-in-if-condition): each try reads the record again
            (record = app.savedConversations().value(0, {})).contains(QStringLiteral("audioFiles")), 60000);
        QTest::qWait(800);

        // The list shows the conversation as a card; a click opens it.
        const QImage home = app.snapshot(QStringLiteral("home"));
        QVERIFY(!home.isNull());
        const int card = firstRowWith(home, surface, 80, 200);
        QVERIFY2(card > 0, "no conversation card in the list");
        QVERIFY(click(app, id, QPoint(home.width() / 2, card + 15)));
        QTest::qWait(800);
        const QImage detail = app.snapshot(QStringLiteral("detail"));
        const int pillRow = firstRowWith(detail, accentSoft, 80, 20);
        QVERIFY2(pillRow > 0, "the detail's tabs are not drawn");
        const QRect pill = boxWhere(detail, QRect(0, pillRow, detail.width(), 30),
                                    [](QRgb p) { return (p & 0xFFFFFF) == (accentSoft & 0xFFFFFF); });
        const QList<QRect> replays = replaySymbols(detail, pill.bottom() + 10);
        QVERIFY2(replays.size() >= 2, qPrintable(QStringLiteral("%1 replay buttons").arg(replays.size())));

        // The second line's replay sounds on the output, and nothing did before the click.
        QProcess monitor;
        monitor.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), PulseTestServer::outputSink + QStringLiteral(".monitor"),
                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                       QStringLiteral("--channels=1")});
        QVERIFY(monitor.waitForStarted());
        QTest::qWait(600);
        QVERIFY(click(app, id, replays.at(1).center()));
        QTest::qWait(4000);
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(5000));
        const QList<double> levels = windowLevels(monitor.readAllStandardOutput());
        QVERIFY2(levels.size() > 100, qPrintable(QString::number(levels.size())));
        qsizetype first = -1, loud = 0;
        for (qsizetype i = 0; i < levels.size(); ++i) {
            if (levels[i] > 0.02) {
                first = first < 0 ? i : first;
                ++loud;
            }
        }
        QVERIFY2(loud >= 25, qPrintable(QStringLiteral("%1 loud windows").arg(loud)));
        QVERIFY2(first > 10, "the monitor heard something before the replay was pressed");

        // The review tab, right of the selected one; a click on the first line's first word.
        QVERIFY(click(app, id, QPoint(pill.center().x() + pill.width() + 2, pill.center().y())));
        QTest::qWait(800);
        const QImage review = app.snapshot(QStringLiteral("review"));
        const QList<QRect> reviewReplays = replaySymbols(review, pill.bottom() + 10);
        QVERIFY2(!reviewReplays.isEmpty(), "no line on the review tab");
        const QRect words(columnLeft, reviewReplays.first().bottom() + 2, 200, 24);
        const QRect firstWord = boxWhere(review, words, dark);
        QVERIFY2(!firstWord.isEmpty(), "no words under the first line's replay button");
        const QPoint wordAt(firstWord.left() + 3, firstWord.center().y());
        // A collected word is written in the accent colour; none is yet.
        const auto inAccent = [](QRgb p) { return near(p, accent); };
        QVERIFY(boxWhere(review, words, inAccent).isEmpty());
        QVERIFY(click(app, id, wordAt));
        QTRY_COMPARE_WITH_TIMEOUT(vocabItems(app).size(), 1, 10000);
        const QJsonObject item = vocabItems(app).first().toObject();
        const QString sentence = lines(record).first().toObject().value(QStringLiteral("english")).toString();
        const QString word = item.value(QStringLiteral("word")).toString();
        QVERIFY2(!word.isEmpty() && sentence.startsWith(word, Qt::CaseInsensitive),
                 qPrintable(word + QStringLiteral(" | ") + sentence));
        QCOMPARE(item.value(QStringLiteral("sentenceEN")).toString(), sentence);
        const QImage collected = app.snapshot(QStringLiteral("collected"));
        QVERIFY2(!boxWhere(collected, words, inAccent).isEmpty(), "the collected word does not look collected");

        // Ctrl+J opens the vocabulary book.
        QVERIFY(app.xdotool({"windowfocus", "--sync", id}));
        QVERIFY(app.xdotool({"key", "ctrl+j"}));
        QVERIFY2(!app.windowNamed(QStringLiteral("生词本")).isEmpty(), "the vocabulary book did not open");
        QVERIFY(app.quit());
    }
};

QTEST_MAIN(TestReviewWalk)
#include "tst_ReviewWalk.moc"
