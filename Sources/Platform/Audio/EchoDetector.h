#pragma once

#include <cstdint>
#include <memory>
#include <vector>

typedef struct fftwf_plan_s *fftwf_plan;
typedef float fftwf_complex[2];

// Tells whether what the computer plays reaches the microphone. Both streams are reduced to
// 4 kHz and, every quarter second while the far end plays, the last second of the microphone is
// correlated with the far end at delays from -50 to 500 ms, each frequency weighted alike (so the
// loudest band of speech does not decide): an echo shows as one sharp peak at the delay of the
// path from the speakers to the microphone, unrelated sound on both sides shows none; first heard
// only at a delay of 15 to 490 ms and where the far end at that delay also correlates plainly
// with the microphone, sooner when the peak stays at its delay. Heard once, the echo counts as
// there until the far end has played for `forgetSeconds` without it.
// Not thread-safe: feed both sides from one thread.
class EchoDetector {
public:
    static constexpr int analysisRate = 4000;
    static constexpr double forgetSeconds = 5.0;

    // `sampleRate` a multiple of analysisRate; null when FFTW cannot make its plans.
    static std::unique_ptr<EchoDetector> create(int sampleRate);
    ~EchoDetector();

    EchoDetector(const EchoDetector &) = delete;
    EchoDetector &operator=(const EchoDetector &) = delete;

    void addFarEnd(const float *samples, int count);
    // The checks run here, as the microphone's time passes.
    void addNearEnd(const float *samples, int count);
    bool echoHeard() const { return m_heard; }
    // The delay of the echo last heard, in samples at the streams' rate; 0 before any.
    int delay() const { return m_delay; }

private:
    struct Stream {
        std::vector<float> samples; // at analysisRate, oldest first
        double sum = 0.0;
        int summed = 0;
        std::int64_t total = 0; // samples made since the start
    };
    EchoDetector(int factor, fftwf_plan forward, fftwf_plan backward, float *real, fftwf_complex *far,
                 fftwf_complex *near);
    int add(Stream &stream, const float *samples, int count, std::size_t keep) const;
    static double correlation(const float *farWindow, const float *nearWindow, int delay);
    void check();

    int m_factor;
    fftwf_plan m_forward;
    fftwf_plan m_backward;
    float *m_real;
    fftwf_complex *m_far;
    fftwf_complex *m_near;
    Stream m_farStream;
    Stream m_nearStream;
    std::vector<float> m_correlation; // smoothed over checks, one value a delay
    float m_lastPeak = 0.0f;          // the last check's highest, and where
    int m_lastPeakDelay = 0;
    double m_ahead = 0.0; // how many samples the far end is ahead of the microphone, on average
    bool m_aheadKnown = false;
    int m_sinceCheck = 0;
    double m_withoutEcho = 0.0; // seconds the far end played since the echo was last heard
    int m_delay = 0;
    bool m_heard = false;
};
