/*
 * Checks bufferLevelDB through table-driven rows: the helpers build float or int16 PCM buffers,
 * level_data pairs each with an expected level, and level compares the two within 0.01 dB. The
 * expected values are 20·log10 of the amplitude, with -90 dB as the floor for silence, empty
 * buffers, NaN and very quiet input.
 */
#include "Platform/Audio/BufferLevel.h"

#include <QtTest>

namespace {

// A buffer of `frames` frames whose channel 0 repeats `pattern` and whose channel 1 (if any) is `other`.
PcmBuffer floatBuffer(int channels, int frames, const QList<float> &pattern, float other = 0.0f)
{
    PcmBuffer buffer(AudioFormat::float32(48000, channels), frames);
    for (int i = 0; i < frames; ++i) {
        // Sample i takes pattern[i % size], so {1, -1} alternates. An empty pattern gives silence
        // and avoids taking a modulo by zero.
        buffer.floatChannelData(0)[i] = pattern.isEmpty() ? 0.0f : pattern[i % pattern.size()];
        if (channels > 1)
            buffer.floatChannelData(1)[i] = other;
    }
    buffer.setFrameLength(frames);
    return buffer;
}

PcmBuffer int16Buffer(int frames, int16_t value)
{
    PcmBuffer buffer(AudioFormat::int16(16000, 1), frames);
    std::fill_n(buffer.int16ChannelData(0), frames, value);
    buffer.setFrameLength(frames);
    return buffer;
}

} // namespace

// PcmBuffer must be registered as a metatype before QTest::addColumn can use it as a column type.
Q_DECLARE_METATYPE(PcmBuffer)

class TestBufferLevel : public QObject {
    Q_OBJECT

private slots:
    void level_data()
    {
        QTest::addColumn<PcmBuffer>("buffer");
        QTest::addColumn<float>("expected");

        QTest::newRow("no frames") << floatBuffer(1, 0, {}) << -90.0f;
        QTest::newRow("all zero") << floatBuffer(1, 4096, {0.0f}) << -90.0f;
        QTest::newRow("full scale +-1") << floatBuffer(1, 4096, {1.0f, -1.0f}) << 0.0f;
        QTest::newRow("0.001 is -60 dB") << floatBuffer(1, 4096, {0.001f}) << -60.0f;
        // 20·log10(0.00001) is -100 dB, which lies below the floor, so -90 is expected.
        QTest::newRow("0.00001 floors at -90") << floatBuffer(1, 4096, {0.00001f}) << -90.0f;
        // Channel 1 is loud at 0.9 but channel 0 is silent, so the floor shows that channel 1 is
        // ignored.
        QTest::newRow("only channel 0 counts") << floatBuffer(2, 4096, {0.0f}, 0.9f) << -90.0f;
        QTest::newRow("int16 -32768 is 0 dB") << int16Buffer(1024, -32768) << 0.0f;
        // 16384 is half of 32768, and 20·log10(0.5) ≈ -6.0206 dB.
        QTest::newRow("int16 16384 is -6.02 dB") << int16Buffer(1024, 16384) << -6.0206f;
        QTest::newRow("NaN floors at -90") << floatBuffer(1, 16, {std::numeric_limits<float>::quiet_NaN()}) << -90.0f;
    }

    void level()
    {
        QFETCH(PcmBuffer, buffer);
        QFETCH(float, expected);
        const float level = bufferLevelDB(buffer);
        // The tolerance is 0.01 dB, and the actual level is printed when the check fails.
        QVERIFY2(std::abs(level - expected) < 0.01f, qPrintable(QString::number(level)));
    }

    void bufferWithoutSamplesOfAKnownType()
    {
        // An invalid, never-allocated buffer has no channel data at all.
        PcmBuffer empty;
        QCOMPARE(bufferLevelDB(empty), -90.0f);
    }
};

QTEST_GUILESS_MAIN(TestBufferLevel)
#include "tst_BufferLevel.moc"
