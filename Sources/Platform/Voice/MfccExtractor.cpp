/*
 * Turns 16 kHz samples into per-frame energy in dB and cepstra. Each 400-sample frame, taken every
 * 160 samples, is mean-removed, pre-emphasised, windowed and zero-padded to 512. The power
 * spectrum, mel filters, log and cosine transform then give its coefficients. Afterwards each
 * coefficient's mean over the recording is subtracted.
 */
#include "Platform/Voice/MfccExtractor.h"

#include <algorithm>
#include <cmath>

MfccExtractor::Features MfccExtractor::compute(const DiarizationModels &models, const std::vector<float> &samples)
{
    constexpr int length = DiarizationModels::frameLength;
    constexpr int shift = DiarizationModels::frameShift;
    Features features;
    // Only whole frames count: 16 000 samples give (16 000 − 400) / 160 + 1 = 98 frames. Fewer
    // than 400 samples give none, and empty outputs.
    const long long count = samples.size() < static_cast<size_t>(length)
                                ? 0
                                : static_cast<long long>((samples.size() - length) / shift + 1);
    features.cepstra.resize(DiarizationModels::cepstra, count);
    features.energyDb.resize(static_cast<size_t>(count));

    const RealFft &fft = *models.fft;
    RealFft::Buffers buffers(fft);
    // Only the first 400 entries are written for each frame, so the last 112 stay zero for every
    // frame.
    std::vector<float> frame(DiarizationModels::fftLength, 0.0f);
    Eigen::VectorXf power(fft.bins());
    Eigen::VectorXf logMel(DiarizationModels::melBands);
    for (long long f = 0; f < count; ++f) {
        const float *start = samples.data() + f * shift;
        double mean = 0.0;
        for (int i = 0; i < length; ++i)
            mean += start[i];
        mean /= length;
        double energy = 0.0;
        float previous = static_cast<float>(start[0] - mean);
        for (int i = 0; i < length; ++i) {
            const float centred = static_cast<float>(start[i] - mean);
            energy += static_cast<double>(centred) * centred;
            // Pre-emphasis lifts the high formants that tell voices apart.
            frame[i] = (centred - 0.97f * previous) * models.window(i);
            previous = centred;
        }
        // The 1e-10 floor makes digital silence −100 dB instead of −∞.
        features.energyDb[f] = static_cast<float>(10.0 * std::log10(energy / length + 1e-10));
        fft.powerSpectrum(frame.data(), power.data(), buffers);
        // Clamped before the log so that an empty band cannot give −∞.
        logMel = (models.melFilters * power).array().max(1e-10f).log().matrix();
        features.cepstra.col(f) = models.dct * logMel;
    }

    // Removing the recording's mean cepstrum takes out the channel, not the speakers.
    if (count > 0) {
        // Skipped when there are no frames, because a mean over zero columns would divide by zero.
        const Eigen::VectorXf mean = features.cepstra.rowwise().mean();
        features.cepstra.colwise() -= mean;
    }
    return features;
}
