#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <cmath>

// What a sink of the private sound server plays, recorded from its monitor with parec as
// 16 kHz mono 16-bit samples, and how loud each 20 ms of it was.
class SinkMonitor {
public:
    explicit SinkMonitor(const QString &sink)
    {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                       // What was heard arrives within a few windows of
                       // being played, not in seconds-long pieces.
                       QStringLiteral("--latency-msec=20")});
    }
    ~SinkMonitor()
    {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished(3000);
        }
    }

    SinkMonitor(const SinkMonitor &) = delete;
    SinkMonitor &operator=(const SinkMonitor &) = delete;

    bool isRecording() { return m_parec.waitForStarted(); }

    // How much of a recording was louder than a threshold: the first such window (-1 for none)
    // and how many there were.
    struct Loudness {
        qsizetype first = -1;
        qsizetype windows = 0;
    };

    static Loudness loudness(const QList<double> &levels, double threshold)
    {
        Loudness result;
        for (qsizetype i = 0; i < levels.size(); ++i) {
            if (levels[i] > threshold) {
                result.first = result.first < 0 ? i : result.first;
                ++result.windows;
            }
        }
        return result;
    }

    // Root mean square of each 20 ms window heard so far; the recording goes on.
    QList<double> heardSoFar()
    {
        m_heard += m_parec.readAllStandardOutput();
        return windowLevels(m_heard);
    }

    // Ends the recording; root mean square of each 20 ms window heard.
    QList<double> stop()
    {
        m_parec.terminate();
        if (!m_parec.waitForFinished(5000))
            return {};
        return heardSoFar();
    }

    static QList<double> windowLevels(const QByteArray &pcm)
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

private:
    QProcess m_parec;
    QByteArray m_heard;
};
