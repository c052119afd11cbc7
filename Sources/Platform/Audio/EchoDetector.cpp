#include "Platform/Audio/EchoDetector.h"

#include "Platform/Audio/FftwPlannerLock.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kWindow = EchoDetector::analysisRate;              // the microphone's last second
constexpr int kLongestDelay = EchoDetector::analysisRate / 2;    // 500 ms
constexpr int kShortestDelay = -EchoDetector::analysisRate / 20; // -50 ms: the far end may arrive late
constexpr int kFarWindow = kWindow + kLongestDelay;
constexpr int kLength = 8192; // > kFarWindow - kShortestDelay: no delay wraps around
// The two captures hand over their pieces in turn, so how far one is ahead of the other when a
// check runs moves by up to a piece from one check to the next. Windows taken at their newest
// samples would move the echo's peak by as much and split it between two delays; they are
// lined up by how far ahead the far end is on average, followed slowly, at once after a jump.
constexpr double kAheadWeight = 0.02;
constexpr int kAheadJump = EchoDetector::analysisRate / 10; // 100 ms: a gap in one of the captures
constexpr int kSlack = EchoDetector::analysisRate / 5;      // kept beyond each window to line them up
constexpr int kBins = kLength / 2 + 1;
constexpr int kCheckEvery = EchoDetector::analysisRate / 4;
constexpr double kCheckSeconds = 0.25;
// Far ends quieter than -50 dBFS are not checked: too little to hear in the room.
constexpr double kPlayingPower = 1e-5;
// Measured on synthesised speech at 4 kHz: unrelated speech on both sides peaks at 0.03 to 0.1,
// at a delay that changes from one check to the next (smoothing halves it); an echo 10 dB under
// the speaker's voice at 0.1 to 0.3, always at its delay, and heard alone at 0.5 to 0.7.
constexpr float kEchoPeak = 0.1f;
// A chance peak seldom stays: one that does over two checks counts from a little less, so that an
// echo the speaker talks over is heard sooner.
constexpr float kSteadyEchoPeak = 0.08f;
constexpr int kSteadyDelay = 2; // samples at analysisRate
// Weighting each frequency alike also finds what two voices share without one hearing the other
// (two synthesised voices share their noise source: peaks up to 0.12 at a delay that stays), so
// an echo is first heard only where the far end at its delay also explains part of the
// microphone's power: an echo 10 dB under the speaker correlates at 0.1 to 0.3 there, such shared
// noise under 0.04.
constexpr double kEchoCorrelation = 0.06;
// What both streams carry from the same instant (the sound server starting two players at once)
// peaks near no delay, up to 10 ms either side as the two captures happen to line up. Sound from
// the speakers reaches the microphone after the output's latency and the room's, later than
// that: an echo is first heard only from 15 ms on.
constexpr int kShortestEcho = EchoDetector::analysisRate * 15 / 1000;
// A peak just inside the longest delay searched is mostly the slope of one beyond it.
constexpr int kLongestEcho = kLongestDelay - EchoDetector::analysisRate / 100;

} // namespace

std::unique_ptr<EchoDetector> EchoDetector::create(int sampleRate)
{
    if (sampleRate <= 0 || sampleRate % analysisRate != 0)
        return nullptr;
    const QMutexLocker locker(&fftwPlannerLock());
    float *real = fftwf_alloc_real(kLength);
    fftwf_complex *far = fftwf_alloc_complex(kBins);
    fftwf_complex *near = fftwf_alloc_complex(kBins);
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
    if (real && far && near) {
        forward = fftwf_plan_dft_r2c_1d(kLength, real, far, FFTW_ESTIMATE);
        backward = fftwf_plan_dft_c2r_1d(kLength, far, real, FFTW_ESTIMATE);
    }
    if (!forward || !backward) {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(backward);
        fftwf_free(real);
        fftwf_free(far);
        fftwf_free(near);
        return nullptr;
    }
    return std::unique_ptr<EchoDetector>(
        new EchoDetector(sampleRate / analysisRate, forward, backward, real, far, near));
}

EchoDetector::EchoDetector(int factor, fftwf_plan forward, fftwf_plan backward, float *real, fftwf_complex *far,
                           fftwf_complex *near)
    : m_factor(factor)
    , m_forward(forward)
    , m_backward(backward)
    , m_real(real)
    , m_far(far)
    , m_near(near)
    , m_correlation(static_cast<std::size_t>(kLongestDelay - kShortestDelay + 1), 0.0f)
{
}

EchoDetector::~EchoDetector()
{
    const QMutexLocker locker(&fftwPlannerLock());
    fftwf_destroy_plan(m_forward);
    fftwf_destroy_plan(m_backward);
    fftwf_free(m_real);
    fftwf_free(m_far);
    fftwf_free(m_near);
}

// Averages each `m_factor` samples into one: a plain low-pass, alike on both sides. Returns how
// many it made.
int EchoDetector::add(Stream &stream, const float *samples, int count, std::size_t keep) const
{
    int made = 0;
    for (int i = 0; i < count; ++i) {
        stream.sum += samples[i];
        if (++stream.summed == m_factor) {
            stream.samples.push_back(static_cast<float>(stream.sum / m_factor));
            stream.sum = 0.0;
            stream.summed = 0;
            ++made;
        }
    }
    stream.total += made;
    // Trimmed in steps, not at every sample.
    if (stream.samples.size() > 2 * keep)
        stream.samples.erase(stream.samples.begin(), stream.samples.end() - static_cast<std::ptrdiff_t>(keep));
    return made;
}

void EchoDetector::addFarEnd(const float *samples, int count)
{
    add(m_farStream, samples, count, kFarWindow + kSlack);
}

void EchoDetector::addNearEnd(const float *samples, int count)
{
    m_sinceCheck += add(m_nearStream, samples, count, kWindow + kSlack);
    if (m_sinceCheck < kCheckEvery)
        return;
    m_sinceCheck = 0;
    check();
}

// The plain correlation coefficient of the microphone's window with the far end `delay` earlier,
// over the part of the window the far end covers.
double EchoDetector::correlation(const float *farWindow, const float *nearWindow, int delay)
{
    const int length = std::min(kWindow, kWindow + delay);
    const float *far = farWindow + kLongestDelay - delay;
    double both = 0.0;
    double farPower = 0.0;
    double nearPower = 0.0;
    for (int i = 0; i < length; ++i) {
        both += double(far[i]) * nearWindow[i];
        farPower += double(far[i]) * far[i];
        nearPower += double(nearWindow[i]) * nearWindow[i];
    }
    return both / (std::sqrt(farPower * nearPower) + 1e-30);
}

void EchoDetector::check()
{
    const std::vector<float> &far = m_farStream.samples;
    const std::vector<float> &near = m_nearStream.samples;
    const auto ahead = static_cast<double>(m_farStream.total - m_nearStream.total);
    if (!m_aheadKnown || std::abs(ahead - m_ahead) > kAheadJump)
        m_ahead = ahead;
    else
        m_ahead += kAheadWeight * (ahead - m_ahead);
    m_aheadKnown = true;
    // Both windows end where the far end is `m_ahead` past the microphone, as late as both have.
    const auto lead = static_cast<std::int64_t>(std::lround(m_ahead));
    const std::int64_t nearEnd = std::min(m_nearStream.total, m_farStream.total - lead);
    const std::int64_t nearBack = m_nearStream.total - nearEnd;
    const std::int64_t farBack = m_farStream.total - (nearEnd + lead);
    if (std::int64_t(far.size()) < kFarWindow + farBack || std::int64_t(near.size()) < kWindow + nearBack)
        return;
    const float *farWindow = far.data() + (std::int64_t(far.size()) - farBack - kFarWindow);
    const float *nearWindow = near.data() + (std::int64_t(near.size()) - nearBack - kWindow);
    double power = 0.0;
    for (int i = 0; i < kFarWindow; ++i)
        power += double(farWindow[i]) * farWindow[i];
    if (power / kFarWindow < kPlayingPower)
        return; // nothing played: nothing to hear, and nothing to forget

    // The far end from 500 ms before the microphone's window to its end; the window itself after
    // those 500 ms, so that a delay d is the product of the two at bin offset d.
    std::fill(m_real, m_real + kLength, 0.0f);
    std::copy(farWindow, farWindow + kFarWindow, m_real);
    fftwf_execute_dft_r2c(m_forward, m_real, m_far);
    std::fill(m_real, m_real + kLength, 0.0f);
    std::copy(nearWindow, nearWindow + kWindow, m_real + kLongestDelay);
    fftwf_execute_dft_r2c(m_forward, m_real, m_near);

    // The cross spectrum, each bin brought to the same weight; a small floor keeps bins that
    // hold nothing from counting as much as those that do.
    double total = 0.0;
    for (int k = 0; k < kBins; ++k) {
        const float re = m_far[k][0] * m_near[k][0] + m_far[k][1] * m_near[k][1];
        const float im = m_far[k][0] * m_near[k][1] - m_far[k][1] * m_near[k][0];
        m_far[k][0] = re;
        m_far[k][1] = im;
        total += std::hypot(re, im);
    }
    const double floor = 1e-3 * total / kBins + 1e-30;
    for (int k = 0; k < kBins; ++k) {
        const double weight = 1.0 / (std::hypot(m_far[k][0], m_far[k][1]) + floor);
        m_far[k][0] = static_cast<float>(m_far[k][0] * weight);
        m_far[k][1] = static_cast<float>(m_far[k][1] * weight);
    }
    fftwf_execute_dft_c2r(m_backward, m_far, m_real);

    // Halfway towards this check: an echo stays at its delay, chance peaks move.
    float peak = 0.0f;
    int peakDelay = 0;
    for (int delay = kShortestDelay; delay <= kLongestDelay; ++delay) {
        const float value = m_real[(delay + kLength) % kLength] / kLength;
        float &smoothed = m_correlation[static_cast<std::size_t>(delay - kShortestDelay)];
        smoothed = 0.5f * smoothed + 0.5f * value;
        if (smoothed > peak) {
            peak = smoothed;
            peakDelay = delay;
        }
    }
    // A peak at either end of the delays searched is the slope of one outside them, not an echo.
    const bool inside = peakDelay > kShortestDelay && peakDelay < kLongestDelay;
    const bool steady = peak >= kSteadyEchoPeak && m_lastPeak >= kSteadyEchoPeak
                        && std::abs(peakDelay - m_lastPeakDelay) <= kSteadyDelay;
    m_lastPeak = peak;
    m_lastPeakDelay = peakDelay;
    if (inside && (peak >= kEchoPeak || (steady && !m_heard))
        && (m_heard
            || (peakDelay >= kShortestEcho && peakDelay <= kLongestEcho
                && correlation(farWindow, nearWindow, peakDelay) >= kEchoCorrelation))) {
        m_heard = true;
        m_delay = std::max(peakDelay, 0) * m_factor;
        m_withoutEcho = 0.0;
    } else if (m_heard) {
        m_withoutEcho += kCheckSeconds;
        m_heard = m_withoutEcho < forgetSeconds;
    }
}
