/*
 * Tests AudioConverter, which turns PCM buffers from one AudioFormat into another, along with
 * PcmBuffer's monoFloatSamples. The sine helper fills channel 0 with a half-scale tone that
 * continues across buffers through startFrame. This lets the first test feed ten buffers to one
 * converter and check that the rate conversion carries its state from one to the next. Other tests
 * check int16-to-float scaling, the refusal of a buffer whose format differs from the converter's
 * input, and the refusal to create a converter for a zero rate.
 */
#include "Platform/Audio/AudioConverter.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

PcmBuffer sine(const AudioFormat &format, int frames, double hz, int startFrame, float channel1Value = 0.0f)
{
    PcmBuffer buffer(format, frames);
    for (int i = 0; i < frames; ++i) {
        // Time comes from the absolute frame index, so consecutive buffers join without a jump in
        // phase.
        const double t = (startFrame + i) / format.sampleRate;
        buffer.floatChannelData(0)[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * t));
        if (format.channelCount > 1)
            buffer.floatChannelData(1)[i] = channel1Value;
    }
    buffer.setFrameLength(frames);
    return buffer;
}

} // namespace

class TestAudioConverter : public QObject {
    Q_OBJECT

private slots:
    void stereo48kToMono16kKeepsChannel0AcrossBuffers()
    {
        const AudioFormat in = AudioFormat::float32(48000, 2);
        const AudioFormat out = AudioFormat::float32(16000, 1);
        auto converter = AudioConverter::create(in, out);
        QVERIFY(converter);

        std::vector<float> result;
        for (int b = 0; b < 10; ++b) {
            // Channel 1 holds a loud constant that must not leak into the output.
            const PcmBuffer input = sine(in, 4096, 440, b * 4096, 0.9f);
            // Room for the output: a third of 4096 input frames is 1365.33, plus 1024 spare gives
            // 2389.33, truncated to 2389.
            const int capacity = static_cast<int>(16000.0 / 48000.0 * 4096 + 1024);
            QCOMPARE(capacity, 2389);
            PcmBuffer output(out, capacity);
            QVERIFY(converter->convert(input, output));
            result.insert(result.end(), output.floatChannelData(0), output.floatChannelData(0) + output.frameLength());
        }
        // Nothing is flushed per buffer: about a third of the input frames come out overall.
        QVERIFY(std::abs(static_cast<int>(result.size()) - 40960 / 3) < 64);

        // Past the filter's start-up, the output is the same 440 Hz sine (no clicks at buffer seams).
        double peak = 0;
        double mean = 0;
        // The first 200 output frames are left out of the measurement.
        for (std::size_t i = 200; i < result.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<double>(result[i])));
            mean += result[i];
        }
        // A 440 Hz sine averages near zero; if channel 1's constant 0.9 leaked in, it would pull
        // the mean well away from zero.
        mean /= static_cast<double>(result.size() - 200);
        // The input amplitude is 0.5, so the peak must stay within 0.05 of it.
        QVERIFY2(peak > 0.45 && peak < 0.55, qPrintable(QString::number(peak)));
        QVERIFY2(std::abs(mean) < 0.01, qPrintable(QString::number(mean)));
    }

    void int16Input()
    {
        const AudioFormat in = AudioFormat::int16(16000, 1);
        auto converter = AudioConverter::create(in, AudioFormat::float32(16000, 1));
        QVERIFY(converter);
        PcmBuffer input(in, 4);
        const int16_t values[] = {-32768, 0, 16384, 32767};
        std::copy(std::begin(values), std::end(values), input.int16ChannelData(0));
        input.setFrameLength(4);
        PcmBuffer output(converter->outputFormat(), 4 + 1024);
        QVERIFY(converter->convert(input, output));
        // The rate is the same in and out, so exactly the four input frames come out.
        QCOMPARE(output.frameLength(), 4);
        // int16 is scaled by 1/32768: -32768 gives -1.0 and 16384 gives 0.5.
        QCOMPARE(output.floatChannelData(0)[0], -1.0f);
        QCOMPARE(output.floatChannelData(0)[2], 0.5f);
    }

    void mismatchedBufferIsRefused()
    {
        auto converter = AudioConverter::create(AudioFormat::float32(48000, 1), AudioFormat::float32(16000, 1));
        PcmBuffer wrong(AudioFormat::float32(44100, 1), 10);
        wrong.setFrameLength(10);
        PcmBuffer output(converter->outputFormat(), 1024);
        QVERIFY(!converter->convert(wrong, output));
        // A zero input rate is refused when the converter is created.
        QVERIFY(!AudioConverter::create(AudioFormat::float32(0, 1), AudioFormat::float32(16000, 1)));
    }

    void monoFloatSamples()
    {
        PcmBuffer stereo(AudioFormat::float32(48000, 2), 3);
        stereo.floatChannelData(0)[0] = 0.25f;
        stereo.floatChannelData(1)[0] = 0.75f;
        // Until setFrameLength is called the frame length is zero, so nothing is returned.
        QVERIFY(stereo.monoFloatSamples().empty()); // no valid frames yet
        stereo.setFrameLength(2);
        // Only channel 0 is taken: frame 0 gives 0.25 rather than a mix with 0.75, and the unset
        // frame 1 reads as 0.0.
        QCOMPARE(stereo.monoFloatSamples(), (std::vector<float>{0.25f, 0.0f}));

        PcmBuffer pcm16(AudioFormat::int16(16000, 1), 1);
        pcm16.int16ChannelData(0)[0] = -32768;
        pcm16.setFrameLength(1);
        QCOMPARE(pcm16.monoFloatSamples(), std::vector<float>{-1.0f});
    }
};

QTEST_GUILESS_MAIN(TestAudioConverter)
#include "tst_AudioConverter.moc"
