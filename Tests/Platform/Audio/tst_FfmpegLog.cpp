#include "Platform/Audio/AacFileWriter.h"
#include "Platform/Audio/FfmpegLog.h"

#include "Support/TestEnvironment.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QMutex>
#include <QtTest>

class TestFfmpegLog : public QObject {
    Q_OBJECT

    QMutex mutex;
    QStringList lines;

    QStringList taken()
    {
        const QMutexLocker lock(&mutex);
        return std::exchange(lines, {});
    }

private slots:
    void initTestCase()
    {
        FfmpegLog::route([this](const QString &line) {
            const QMutexLocker lock(&mutex);
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the analyzer invents a null `this`
            lines.append(line);
        });
    }

    // Warnings and errors come through whole, however many pieces they are printed in.
    void warningsAndErrorsOnly()
    {
        av_log(nullptr, AV_LOG_INFO, "Qavg: %.3f\n", 1.5);
        av_log(nullptr, AV_LOG_WARNING, "first half, ");
        av_log(nullptr, AV_LOG_WARNING, "second half %d\n", 2);
        av_log(nullptr, AV_LOG_ERROR, "broken\n");
        av_log(nullptr, AV_LOG_DEBUG, "noise\n");
        QCOMPARE(taken(), (QStringList{"first half, second half 2", "broken"}));
    }

    // An archive is written without a word from FFmpeg (it used to warn about the extension).
    void writingAnArchiveIsQuiet()
    {
        TestEnvironment env;
        QString error;
        auto writer = AacFileWriter::create(env.root() + QStringLiteral("/quiet.m4a"), 16000, 1, 32000, &error);
        QVERIFY2(writer, qPrintable(error));
        PcmBuffer silence(writer->format(), 16000);
        silence.setFrameLength(16000);
        QVERIFY2(writer->write(silence, &error), qPrintable(error));
        QVERIFY2(writer->finish(&error), qPrintable(error));
        writer.reset();
        QCOMPARE(taken(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestFfmpegLog)
#include "tst_FfmpegLog.moc"
