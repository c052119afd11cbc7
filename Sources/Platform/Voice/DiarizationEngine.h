#pragma once

#include "Platform/Voice/DiarizationModels.h"
#include "Platform/Voice/SpeakerClustering.h"

#include <QString>

#include <memory>
#include <vector>

// Who spoke when in a whole recording: speech regions by frame energy, cepstral features, one
// stretch of about a second at a time, then speaker clustering.
class DiarizationEngine {
public:
    struct Config {
        double minRegion = 0.3;   // seconds: shorter bursts are not speech
        double maxBridge = 0.15;  // seconds: shorter gaps inside speech are closed
        double stretch = 1.0;     // seconds per clustered stretch
        double floorMargin = 0.3; // share of the floor-to-peak range that speech must reach
        double maxRange = 40.0;   // dB: speech within this of the loudest frames counts
        SpeakerClustering::Config clustering;
    };

    struct Turn {
        QString speakerId; // the same for one speaker within one call
        float start;       // seconds
        float end;
    };

    DiarizationEngine();
    explicit DiarizationEngine(Config config);
    void initialize(std::shared_ptr<const DiarizationModels> models);

    // Turns in time order. Throws DiarizationError when not initialised, for a sample rate other
    // than 16 kHz, or for samples that are not finite.
    std::vector<Turn> process(const std::vector<float> &samples, int sampleRate, double atTime) const;

private:
    Config m_config;
    std::shared_ptr<const DiarizationModels> m_models;
};
