/*
 * Builds the fixed tables that MfccExtractor applies to every frame: a 400-point Hamming window,
 * 40 triangular mel filters over the 257 bins of a 512-point spectrum, a 19 × 40 cosine transform,
 * and the RealFft plan. The RealFft constructor can throw DiarizationError, so load can too.
 */
#include "Platform/Voice/DiarizationModels.h"

#include <cmath>

namespace {

// Mel scale 1127 · ln(1 + f/700); fromMel is its exact inverse.
double toMel(double hz)
{
    return 1127.0 * std::log(1.0 + hz / 700.0);
}

double fromMel(double mel)
{
    return 700.0 * (std::exp(mel / 1127.0) - 1.0);
}

} // namespace

std::shared_ptr<const DiarizationModels> DiarizationModels::load()
{
    auto models = std::make_shared<DiarizationModels>();
    models->fft = std::make_shared<RealFft>(fftLength);

    models->window.resize(frameLength);
    for (int i = 0; i < frameLength; ++i)
        models->window(i) = static_cast<float>(0.54 - 0.46 * std::cos(2.0 * M_PI * i / (frameLength - 1)));

    // Triangular filters evenly spaced on the mel scale from 20 Hz to 7600 Hz.
    const int bins = fftLength / 2 + 1;
    // The 42 edge points split 20–7600 Hz evenly in mel. Band b rises from point b to b + 1 and
    // falls to b + 2, so neighbouring bands overlap by half. Bin k sits at k · 31.25 Hz.
    models->melFilters = Eigen::MatrixXf::Zero(melBands, bins);
    const double low = toMel(20.0);
    const double high = toMel(7600.0);
    for (int band = 0; band < melBands; ++band) {
        const double left = fromMel(low + (high - low) * band / (melBands + 1));
        const double centre = fromMel(low + (high - low) * (band + 1) / (melBands + 1));
        const double right = fromMel(low + (high - low) * (band + 2) / (melBands + 1));
        for (int k = 0; k < bins; ++k) {
            const double hz = static_cast<double>(k) * sampleRate / fftLength;
            double weight = 0.0;
            if (hz > left && hz <= centre)
                weight = (hz - left) / (centre - left);
            else if (hz > centre && hz < right)
                weight = (right - hz) / (right - centre);
            models->melFilters(band, k) = static_cast<float>(weight);
        }
    }

    models->dct.resize(cepstra, melBands);
    // Type-II cosine rows 1 to 19, scaled by √(2/40); row 0 is left out.
    for (int c = 0; c < cepstra; ++c) {
        for (int band = 0; band < melBands; ++band)
            models->dct(c, band) =
                static_cast<float>(std::sqrt(2.0 / melBands) * std::cos(M_PI * (c + 1) * (band + 0.5) / melBands));
    }
    return models;
}
