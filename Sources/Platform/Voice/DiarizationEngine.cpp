/*
 * Splits a whole 16 kHz recording into speaker turns. process checks its input, gets per-frame
 * energy and cepstra from MfccExtractor, and marks frames above an energy threshold that adapts to
 * the recording as speech. It then bridges short gaps, drops short regions and cuts each region
 * into stretches for SpeakerClustering::cluster to label. Adjacent stretches with one label become
 * one Turn. initialize must run before process.
 */
#include "Platform/Voice/DiarizationEngine.h"

#include "Platform/Voice/DiarizationError.h"
#include "Platform/Voice/MfccExtractor.h"

#include <algorithm>
#include <cmath>

namespace {

// A frame starts every 160 / 16000 = 0.01 s and covers 400 / 16000 = 0.025 s.
constexpr double frameSeconds = static_cast<double>(DiarizationModels::frameShift) / DiarizationModels::sampleRate;
constexpr double frameSpan = static_cast<double>(DiarizationModels::frameLength) / DiarizationModels::sampleRate;

// Takes the vector by value because nth_element reorders it. The index is share × size, clamped to
// the last element: 200 values at share 0.98 give index 196. The vector must not be empty; process
// returns before calling it when there are no frames.
float percentile(std::vector<float> values, double share)
{
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

} // namespace

DiarizationEngine::DiarizationEngine() : DiarizationEngine(Config{})
{
}

DiarizationEngine::DiarizationEngine(Config config) : m_config(config)
{
}

void DiarizationEngine::initialize(std::shared_ptr<const DiarizationModels> models)
{
    m_models = std::move(models);
}

std::vector<DiarizationEngine::Turn> DiarizationEngine::process(const std::vector<float> &samples, int sampleRate,
                                                                double atTime) const
{
    if (!m_models)
        throw DiarizationError(QStringLiteral("说话人分离尚未准备好"));
    if (sampleRate != DiarizationModels::sampleRate)
        throw DiarizationError(QStringLiteral("说话人分离只支持 16 kHz 音频"));
    // MfccExtractor subtracts a mean taken over the whole recording, so one NaN would reach every
    // frame's cepstra; the whole call is refused instead.
    if (std::any_of(samples.begin(), samples.end(), [](float s) { return !std::isfinite(s); }))
        throw DiarizationError(QStringLiteral("录音含无效采样"));

    const MfccExtractor::Features features = MfccExtractor::compute(*m_models, samples);
    const int frames = features.frames();
    if (frames == 0)
        return {};

    // Speech: frames well above the recording's floor and not far below its loudest frames.
    const float floor = std::max(-100.0f, percentile(features.energyDb, 0.1));
    const float peak = percentile(features.energyDb, 0.98);
    // With floor −60 dB and peak −20 dB, the defaults give max(−60 + 0.3 · 40, −20 − 40) = −48 dB.
    // With floor −90 and peak −10 the second term wins, max(−66, −50) = −50.
    const float threshold = std::max(floor + static_cast<float>(m_config.floorMargin) * (peak - floor),
                                     peak - static_cast<float>(m_config.maxRange));
    std::vector<bool> speech(frames);
    for (int f = 0; f < frames; ++f)
        speech[f] = features.energyDb[f] > threshold && peak - floor > 6.0f;

    const int maxBridge = static_cast<int>(std::lround(m_config.maxBridge / frameSeconds));
    const int minRegion = static_cast<int>(std::lround(m_config.minRegion / frameSeconds));
    std::vector<SpeakerClustering::Stretch> regions;
    for (int f = 0; f < frames;) {
        if (!speech[f]) {
            ++f;
            continue;
        }
        int end = f;
        while (end < frames && speech[end])
            ++end;
        // Regions are half-open frame ranges. A run that starts at most maxBridge frames (15 by
        // default) after the previous region's end extends it: runs [10, 50) and [60, 90) become
        // [10, 90).
        if (!regions.empty() && f - regions.back().end <= maxBridge)
            regions.back().end = end;
        else
            regions.push_back({f, end});
        f = end;
    }
    // Runs after bridging, so short bursts that were joined into a longer region survive.
    std::erase_if(regions, [minRegion](const SpeakerClustering::Stretch &r) { return r.end - r.begin < minRegion; });

    // Stretches of about equal length within each region.
    const double stretchFrames = m_config.stretch / frameSeconds;
    std::vector<SpeakerClustering::Stretch> stretches;
    for (const auto &region : regions) {
        const int length = region.end - region.begin;
        // The part count is the nearest whole number, at least one. A 250-frame region with
        // 100-frame stretches gives lround(2.5) = 3 parts, [0, 83), [83, 166) and [166, 250) from
        // its start, with no gaps.
        const int parts = std::max(1, static_cast<int>(std::lround(length / stretchFrames)));
        for (int p = 0; p < parts; ++p)
            stretches.push_back({region.begin + length * p / parts, region.begin + length * (p + 1) / parts});
    }

    const std::vector<int> labels = SpeakerClustering::cluster(features.cepstra, stretches, m_config.clustering);

    // Neighbouring stretches of one speaker within one region make one turn.
    std::vector<Turn> turns;
    // −1 matches no label or frame index, so the first stretch always opens a turn. Stretches from
    // different regions never touch, so a turn never spans a gap between regions.
    int lastLabel = -1;
    int lastEnd = -1;
    for (size_t i = 0; i < stretches.size(); ++i) {
        const double start = atTime + stretches[i].begin * frameSeconds;
        // The end is the last frame's start plus one frame span. Stretch [100, 200) at atTime 0
        // runs from 1.0 s to 1.99 + 0.025 = 2.015 s, so neighbouring turns overlap by 15 ms.
        const double end = atTime + (stretches[i].end - 1) * frameSeconds + frameSpan;
        if (labels[i] == lastLabel && stretches[i].begin == lastEnd) {
            turns.back().end = static_cast<float>(end);
        } else {
            turns.push_back(
                {QStringLiteral("spk-%1").arg(labels[i]), static_cast<float>(start), static_cast<float>(end)});
        }
        lastLabel = labels[i];
        lastEnd = stretches[i].end;
    }
    return turns;
}
