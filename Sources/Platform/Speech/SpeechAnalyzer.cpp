#include "Platform/Speech/SpeechAnalyzer.h"

#include "Platform/Core/LargeHeapSteps.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Speech/SpeechError.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

struct Loaded {
    std::shared_ptr<SpeechDecoder> decoder;
    SpeechError::Kind errorKind = SpeechError::Kind::failed;
    QString error;
};

// The inputs of the workers still decoding. Made once and never destroyed: workers leave it
// while the process ends.
struct Workers {
    std::mutex lock;
    std::condition_variable left;
    std::vector<std::shared_ptr<AnalyzerInputStream>> inputs;
};

Workers &workers()
{
    static auto *running = new Workers; // NOLINT(cppcoreguidelines-owning-memory): outlives every thread
    return *running;
}

} // namespace

SpeechAnalyzer::SpeechAnalyzer(std::shared_ptr<SpeechTranscriber> module, SpeechEngine &engine)
    : m_module(std::move(module)), m_engine(engine)
{
}

SpeechAnalyzer::~SpeechAnalyzer()
{
    if (m_input)
        m_input->cancel();
    if (m_worker.joinable())
        m_worker.join();
}

std::optional<AudioFormat> SpeechAnalyzer::bestAvailableAudioFormat(SpeechEngine &engine,
                                                                    const SpeechTranscriber &module)
{
    return engine.bestAvailableAudioFormat(module.locale());
}

QCoro::Task<> SpeechAnalyzer::start(std::shared_ptr<AnalyzerInputStream> input)
{
    SpeechEngine *engine = &m_engine;
    const QString locale = m_module->locale();
    const bool partial = m_module->reportsVolatileResults();
    const QString stream = m_module->stream();
    // Loading a model takes a while: keep it off the main thread. The work and its future are
    // named outside the co_await: a temporary there can be destroyed twice by some compilers.
    const auto load = [engine, locale, partial, stream] {
        Loaded result;
        // The other channel's recogniser may be loading beside this one.
        const LargeHeapSteps steps(kLoadingHeapRoom);
        try {
            result.decoder = engine->createDecoder(locale, partial, stream);
        } catch (const SpeechError &error) {
            result.errorKind = error.kind();
            result.error = error.message();
        }
        return result;
    };
    QFuture<Loaded> loading = QtConcurrent::run(load);
    const Loaded loaded = co_await loading;
    if (!loaded.decoder)
        throw SpeechError(loaded.errorKind, loaded.error);

    m_input = std::move(input);
    m_done = std::make_shared<Done>();
    {
        Workers &all = workers();
        const std::lock_guard locker(all.lock);
        all.inputs.push_back(m_input);
    }
    m_worker = std::thread(&SpeechAnalyzer::decode, loaded.decoder, m_input, m_module, m_done);
}

QCoro::Task<> SpeechAnalyzer::finalizeAndFinishThroughEndOfInput()
{
    if (!m_done)
        co_return;
    const std::shared_ptr<Done> done = m_done;
    while (co_await done->signal.next()) {}
}

void SpeechAnalyzer::decode(std::shared_ptr<SpeechDecoder> decoder, std::shared_ptr<AnalyzerInputStream> input,
                            std::shared_ptr<SpeechTranscriber> module, std::shared_ptr<Done> done)
{
    const auto deliver = [&module](std::vector<SpeechResult> results) {
        if (results.empty())
            return;
        MainThread::post([module, results = std::move(results)]() mutable {
            for (SpeechResult &result : results)
                module->deliver(std::move(result));
        });
    };

    // Named so per-thread figures tell decoding apart from the rest.
    pthread_setname_np(pthread_self(), "vornalis.decode");
    QString failure;
    try {
        while (std::optional<PcmBuffer> buffer = input->next()) {
            // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the loop condition checked it
            deliver(decoder->process(*buffer));
        }
        if (!input->isCancelled())
            deliver(decoder->finish());
    } catch (const SpeechError &error) {
        failure = error.message();
        input->cancel(); // nothing reads it any more: later buffers are dropped, not piled up
    }
    // The decoder goes with the worker, not with the last posted result.
    decoder.reset();
    MainThread::post([module, done, failure] {
        if (failure.isEmpty())
            module->finishResults();
        else
            module->fail(failure);
        done->signal.close();
    });
    Workers &all = workers();
    {
        const std::lock_guard locker(all.lock);
        std::erase(all.inputs, input);
    }
    all.left.notify_all();
}

bool SpeechAnalyzer::stopAllWorkers(double seconds)
{
    Workers &all = workers();
    std::unique_lock locker(all.lock);
    for (const std::shared_ptr<AnalyzerInputStream> &input : all.inputs)
        input->cancel();
    return all.left.wait_for(locker, std::chrono::duration<double>(seconds), [&all] { return all.inputs.empty(); });
}
