/*
 * Checks the in-memory diagnostics log through its public calls. Each log() call adds one line
 * stamped with a bracketed hours:minutes:seconds.milliseconds time. The log keeps only the 200
 * newest lines, and recentLines(n) returns up to n of them, oldest first. Eight threads write at
 * once and every one of their lines must come back whole and once. shared() must hand back the
 * same object on every call.
 */
#include "Platform/Core/DiagnosticsLog.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <thread>
#include <vector>

class TestDiagnosticsLog : public QObject {
    Q_OBJECT

private slots:
    void lineFormat()
    {
        DiagnosticsLog log;
        log.log(QStringLiteral("⚠️ 翻译超时"));
        const QStringList lines = log.recentLines(60);
        QCOMPARE(lines.size(), 1);
        // The anchored pattern allows exactly the bracketed stamp, one space and the message as
        // given, so emoji and CJK text must pass through unescaped.
        static const QRegularExpression format(QStringLiteral("^\\[\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] ⚠️ 翻译超时$"));
        QVERIFY2(format.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    }

    void keepsTheNewest200()
    {
        DiagnosticsLog log;
        for (int i = 1; i <= 201; ++i)
            log.log(QString::number(i));
        const QStringList all = log.recentLines(1000);
        QCOMPARE(all.size(), 200);
        QVERIFY(all.first().endsWith(QLatin1String("] 2")));
        QVERIFY(all.last().endsWith(QLatin1String("] 201")));

        const QStringList recent = log.recentLines(60);
        QCOMPARE(recent.size(), 60);
        QVERIFY(recent.first().endsWith(QLatin1String("] 142")));
        QVERIFY(recent.last().endsWith(QLatin1String("] 201")));
    }

    void fewerLinesThanAsked()
    {
        DiagnosticsLog log;
        for (int i = 1; i <= 10; ++i)
            log.log(QString::number(i));
        const QStringList lines = log.recentLines(60);
        // Asking for more lines than are held returns all 10, starting with the first.
        QCOMPARE(lines.size(), 10);
        QVERIFY(lines.first().endsWith(QLatin1String("] 1")));
    }

    void concurrentWritersLoseNothing()
    {
        DiagnosticsLog log;
        constexpr int threads = 8;
        constexpr int perThread = 25; // 200 in all: everything fits
        std::vector<std::thread> writers;
        writers.reserve(threads);
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&log, t] {
                for (int i = 0; i < perThread; ++i)
                    log.log(QStringLiteral("writer %1 line %2 %3").arg(t).arg(i).arg(QString(40, QLatin1Char('x'))));
            });
        }
        for (auto &writer : writers)
            writer.join();

        const QStringList lines = log.recentLines(1000);
        QCOMPARE(lines.size(), threads * perThread);
        // Twelve characters fit an HH:MM:SS.mmm stamp; a line torn or mixed with another writer's
        // would miss the pattern or its forty-x tail.
        static const QRegularExpression whole(QStringLiteral("^\\[[0-9:.]{12}\\] writer (\\d) line (\\d+) x{40}$"));
        QSet<QString> seen;
        for (const QString &line : lines) {
            const auto match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // Keying each line by writer and index collapses duplicates, so a set of 200 means
            // each of the 8 × 25 lines arrived exactly once.
            seen.insert(match.captured(1) + '/' + match.captured(2));
        }
        QCOMPARE(seen.size(), threads * perThread);
    }

    void sharedInstanceIsOne() { QCOMPARE(&DiagnosticsLog::shared(), &DiagnosticsLog::shared()); }
};

QTEST_GUILESS_MAIN(TestDiagnosticsLog)
#include "tst_DiagnosticsLog.moc"
