#pragma once

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

// The streaming state of a voice-activity detector, carried by its caller from one chunk to the
// next. `network` is the detector's own memory (opaque to callers).
struct VadStreamState {
    std::vector<float> network;
    bool speechInProgress = false;
    std::optional<qint64> pendingSpeechEnd; // sample where a silence began inside speech
    qint64 samplesProcessed = 0;
};

// How speech is segmented into events; the defaults are the detector's own.
struct VadSegmentationConfig {
    double threshold = 0.5;          // a window above it starts speech
    double negativeThreshold = 0.35; // speech ends only below it
    double minSilenceDuration = 0.1; // seconds below the negative threshold that end speech
};

// A start or end of speech, at a position in samples from the start of the stream.
struct VadSpeechEvent {
    enum class Kind { speechStart, speechEnd };
    Kind kind;
    qint64 sample;
};

struct VadChunkResult {
    float probability = 0.0f; // the highest speech probability among the chunk's windows
    VadStreamState state;
    std::optional<VadSpeechEvent> event;
};

// A streaming voice-activity detector over 16 kHz mono float samples.
class StreamingVoiceDetector {
public:
    static constexpr int sampleRate = 16000;

    virtual ~StreamingVoiceDetector() = default;

    virtual VadStreamState initialState() const = 0;
    // Processes one chunk after `state`. Throws VoiceDetectorError when it cannot.
    virtual VadChunkResult process(std::span<const float> chunk, const VadStreamState &state,
                                   const VadSegmentationConfig &config) = 0;
};
