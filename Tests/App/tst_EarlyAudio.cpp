/*
 * Checks that EarlyAudio keeps, for each audio channel, only the newest buffers that fit its limit
 * in seconds, and that take hands them all over and leaves it empty. Each buffer carries a marker
 * in its first sample to identify it.
 */
#include "App/EarlyAudio.h"

#include <QTest>

namespace {

// Half a second of 16 kHz audio whose first sample tells it apart.
std::shared_ptr<const PcmBuffer> halfSecond(float marker)
{
    // 8000 samples at 16000 Hz make 0.5 s, so three mic buffers (1.5 s) go one buffer over the 1.0
    // s limit used below.
    std::vector<float> samples(8000, 0.0f);
    samples[0] = marker;
    return std::make_shared<const PcmBuffer>(PcmBuffer::fromMonoFloat(samples.data(), 8000, 16000.0));
}

QList<float> markers(const EarlyAudio::Buffers &buffers)
{
    QList<float> out;
    for (const auto &buffer : buffers)
        out.append(buffer->floatChannelData(0)[0]);
    return out;
}

} // namespace

class TestEarlyAudio : public QObject {
    Q_OBJECT

private slots:
    void keepsTheNewestSecondsOfEachChannel()
    {
        EarlyAudio early(1.0);
        for (float marker : {1.0f, 2.0f, 3.0f})
            early.hold(AudioChannel::mic, halfSecond(marker));
        early.hold(AudioChannel::system, halfSecond(9.0f));
        QCOMPARE(early.heldSeconds(AudioChannel::mic), 1.0);

        const QMap<AudioChannel, EarlyAudio::Buffers> held = early.take();
        QCOMPARE(markers(held.value(AudioChannel::mic)), (QList<float>{2.0f, 3.0f}));
        QCOMPARE(markers(held.value(AudioChannel::system)), (QList<float>{9.0f}));
        // A second take finds nothing, so take leaves no buffers behind.
        QVERIFY(early.take().isEmpty());
        QCOMPARE(early.heldSeconds(AudioChannel::mic), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestEarlyAudio)
#include "tst_EarlyAudio.moc"
