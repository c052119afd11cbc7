#pragma once

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Speech/SpeechResult.h"

#include <vector>

// A streaming recogniser for one locale, used from one thread at a time. It cuts the audio into
// utterances itself and reports the results each piece of audio produced.
class SpeechDecoder {
public:
    virtual ~SpeechDecoder() = default;

    // The audio format it takes.
    virtual AudioFormat audioFormat() const = 0;
    // Decodes `buffer` (in audioFormat()); returns the results it produced, in order. Throws
    // SpeechError when decoding fails.
    virtual std::vector<SpeechResult> process(const PcmBuffer &buffer) = 0;
    // Ends the input: the utterance under way, if any, becomes final. Throws SpeechError.
    virtual std::vector<SpeechResult> finish() = 0;
};
