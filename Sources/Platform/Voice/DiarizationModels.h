#pragma once

#include "Platform/Voice/RealFft.h"

#include <Eigen/Core>

#include <memory>

// The fixed parameters of our speaker diarisation: frame window, mel filterbank and cepstral
// transform for 16 kHz audio. Built in code; nothing is downloaded.
struct DiarizationModels {
    static constexpr int sampleRate = 16000;
    static constexpr int frameLength = 400; // 25 ms
    static constexpr int frameShift = 160;  // 10 ms
    static constexpr int fftLength = 512;
    static constexpr int melBands = 40;
    static constexpr int cepstra = 19; // c1…c19; c0 (loudness) says little about the speaker

    Eigen::VectorXf window;     // Hamming, frameLength
    Eigen::MatrixXf melFilters; // melBands × (fftLength / 2 + 1)
    Eigen::MatrixXf dct;        // cepstra × melBands
    std::shared_ptr<RealFft> fft;

    // Throws DiarizationError when the spectrum analysis cannot be prepared.
    static std::shared_ptr<const DiarizationModels> load();
};
