#include "Platform/Audio/FrameAssembler.h"

#include <QtTest>

class TestFrameAssembler : public QObject {
    Q_OBJECT

private slots:
    // Stereo frames numbered 0, 1, 2… (channel 1 negated) come out in order, de-interleaved, in
    // buffers of the size asked for at each push; a change of size loses and repeats nothing.
    void buffersFollowTheSizeAskedFor()
    {
        std::vector<PcmBuffer> out;
        FrameAssembler tap(AudioFormat::float32(48000, 2), 960, [&out](const PcmBuffer &b) { out.push_back(b); });
        int next = 0;
        auto push = [&](int frames) {
            std::vector<float> interleaved;
            for (int i = 0; i < frames; ++i, ++next)
                interleaved.insert(interleaved.end(), {float(next), -float(next)});
            tap.push(interleaved.data(), frames);
        };

        push(2000); // two of 960, 80 held
        tap.setFramesPerBuffer(4096);
        push(4016);                  // the 80 held and 4016 more make one 4096
        push(3000);                  // held
        tap.setFramesPerBuffer(960); // more than 960 held: they leave at once
        push(1000);                  // one of 960, 40 held

        std::vector<int> sizes;
        int expected = 0;
        for (const PcmBuffer &b : out) {
            sizes.push_back(b.frameLength());
            for (int i = 0; i < b.frameLength(); ++i, ++expected) {
                QCOMPARE(b.floatChannelData(0)[i], float(expected));
                QCOMPARE(b.floatChannelData(1)[i], -float(expected));
            }
        }
        QCOMPARE(sizes, (std::vector<int>{960, 960, 4096, 3000, 960}));
    }
};

QTEST_GUILESS_MAIN(TestFrameAssembler)
#include "tst_FrameAssembler.moc"
