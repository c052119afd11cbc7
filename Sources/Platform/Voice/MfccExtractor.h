#pragma once

#include "Platform/Voice/DiarizationModels.h"

#include <Eigen/Core>

#include <vector>

// Short-time features of 16 kHz audio, one column per 10 ms frame.
class MfccExtractor {
public:
    struct Features {
        Eigen::MatrixXf cepstra;     // DiarizationModels::cepstra × frames
        std::vector<float> energyDb; // frame energy in dB (full scale 0 dB)
        int frames() const { return static_cast<int>(energyDb.size()); }
    };

    static Features compute(const DiarizationModels &models, const std::vector<float> &samples);
};
