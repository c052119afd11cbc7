#include "Platform/Audio/EchoCanceller.h"

#include <QtTest>

namespace {

constexpr int kRate = 16000;

// Mean square of `samples` from `from` on.
double power(const std::vector<float> &samples, std::size_t from = 0)
{
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return samples.size() > from ? sum / double(samples.size() - from) : 0.0;
}

} // namespace

class TestEchoCanceller : public QObject {
    Q_OBJECT

private slots:
    // Standby bypasses the processor: the microphone passes as it is, nothing withheld; back in
    // step, it is processed again in whole 10 ms pieces (its high-pass filter takes the offset out).
    void bypassPassesTheMicrophoneAndResumesProcessing()
    {
        QString error;
        auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        const std::vector<float> far(2 * kRate, 0.0f);
        const std::vector<float> offset(2 * kRate, 0.25f); // two seconds of a constant level
        std::vector<float> out;

        canceller->setBypassed(true);
        QVERIFY(canceller->bypassed());
        canceller->addFarEnd(far.data(), 3 * kRate / 2); // more than is kept
        canceller->processNearEnd(offset.data(), 1234, out);
        QCOMPARE(out, std::vector<float>(offset.begin(), offset.begin() + 1234));

        out.clear();
        canceller->setBypassed(false);
        canceller->processNearEnd(offset.data(), kRate + 75, out);
        QCOMPARE(out.size(), std::size_t(kRate)); // the last 75 wait for a whole piece
        QVERIFY2(power(out, kRate / 2) < 0.01 * 0.25 * 0.25, "the offset is filtered out once processed");
    }
};

QTEST_GUILESS_MAIN(TestEchoCanceller)
#include "tst_EchoCanceller.moc"
