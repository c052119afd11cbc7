#pragma once

#include "Platform/Core/AsyncQueue.h"
#include "Platform/Speech/AnalyzerInputStream.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Platform/Speech/SpeechTranscriber.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

// Runs one transcription module over a stream of audio. Decoding happens on a worker thread of
// its own; the module's results reach the main thread in order. Main-thread object.
class SpeechAnalyzer {
public:
    SpeechAnalyzer(std::shared_ptr<SpeechTranscriber> module, SpeechEngine &engine);
    // Stops the worker; audio not yet decoded is dropped.
    ~SpeechAnalyzer();

    SpeechAnalyzer(const SpeechAnalyzer &) = delete;
    SpeechAnalyzer &operator=(const SpeechAnalyzer &) = delete;

    // Heap room made on the loading thread for what a decoder allocates as it loads (81 MB for
    // the en-US pocketsphinx model).
    static constexpr std::size_t kLoadingHeapRoom = 96 << 20;

    // The audio format the module's decoder takes; nothing when there is none for its locale.
    static std::optional<AudioFormat> bestAvailableAudioFormat(SpeechEngine &engine, const SpeechTranscriber &module);

    // Loads the decoder (off the main thread) and starts decoding `input`. Throws SpeechError.
    QCoro::Task<> start(std::shared_ptr<AnalyzerInputStream> input);
    // Waits until everything up to the end of the input has been decoded and its results
    // delivered; the module's result sequence then ends. The input must be finished first.
    QCoro::Task<> finalizeAndFinishThroughEndOfInput();

    // The process ends: every decoding worker still running (also one whose analyzer was never
    // destroyed, as when a conversation could not stop in time) drops its input and is waited
    // for, at most `seconds`, so none of them still decodes while static objects are destroyed.
    // True when none is left.
    static bool stopAllWorkers(double seconds);

private:
    struct Done {
        AsyncQueue<bool> signal; // closed by the worker when it is through
    };

    static void decode(std::shared_ptr<SpeechDecoder> decoder, std::shared_ptr<AnalyzerInputStream> input,
                       std::shared_ptr<SpeechTranscriber> module, std::shared_ptr<Done> done);

    std::shared_ptr<SpeechTranscriber> m_module;
    SpeechEngine &m_engine;
    std::shared_ptr<AnalyzerInputStream> m_input;
    std::shared_ptr<Done> m_done;
    std::thread m_worker;
};
