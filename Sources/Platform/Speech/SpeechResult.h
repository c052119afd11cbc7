#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One recognised word of a final result. Times are seconds of audio from the first sample fed to
// the recogniser; the confidence runs from 0 to 1.
struct SpeechWord {
    QString text;
    std::optional<std::pair<double, double>> timeRange; // start, end
    std::optional<double> confidence;
};

// A recognition result: partial (volatile) while an utterance goes on, final at its end.
struct SpeechResult {
    QString text;
    bool isFinal = false;
    double start = 0.0; // seconds of audio fed, for final results
    double end = 0.0;
    std::vector<SpeechWord> words; // final results only
};
