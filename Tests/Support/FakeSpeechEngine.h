/*
 * Stands in for the speech engine in tests. Locale reservation is kept in plain lists with a cap.
 * An optional shared Request lets a test drive a model download by hand. Every decoder it creates
 * shares one Script, so a test queues results and reads back what was fed through that object.
 * Decoders take the Script's mutex on each call. speechErrorOf waits for a task and returns the
 * SpeechError it ended with.
 */
#pragma once

// A scripted speech engine for tests: an inventory held in fields and decoders that record what
// they are fed and return prepared results. Decoders run on the analyzer's worker thread.

#include "Platform/Speech/SpeechEngine.h"
#include "Platform/Speech/SpeechError.h"

#include <QCoroTask>
#include <QFutureInterface>
#include <QMutex>

#include <deque>
#include <functional>
#include <memory>

class FakeSpeechEngine : public SpeechEngine {
public:
    // Shared by the engine and every decoder it creates; decoders touch it only while holding
    // `lock`.
    struct Script {
        QMutex lock;
        std::vector<int> framesFed;
        std::vector<float> firstSampleFed;               // of each buffer, when it holds floats
        std::deque<std::vector<SpeechResult>> perBuffer; // results for the 1st, 2nd, ... buffer
        std::vector<SpeechResult> atFinish;
        // When set, every process call throws before recording anything, so framesFed and
        // perBuffer stay as they were.
        bool failOnProcess = false;
        bool finished = false;
    };

    class Decoder : public SpeechDecoder {
    public:
        explicit Decoder(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
        // Fixed to 16 kHz mono float, the same as the engine's default `format`.
        AudioFormat audioFormat() const override { return AudioFormat::float32(16000, 1); }
        std::vector<SpeechResult> process(const PcmBuffer &buffer) override
        {
            QMutexLocker locker(&m_script->lock);
            // The failure check comes first, so a failing buffer is neither recorded nor given a
            // scripted result.
            if (m_script->failOnProcess)
                throw SpeechError(SpeechError::Kind::failed, QStringLiteral("解码失败"));
            m_script->framesFed.push_back(buffer.frameLength());
            // An empty buffer records its frame count (0) but no first sample, and so does one
            // whose float pointer is null, so firstSampleFed can be shorter than framesFed.
            if (const float *samples = buffer.frameLength() > 0 ? buffer.floatChannelData(0) : nullptr)
                m_script->firstSampleFed.push_back(samples[0]);
            // Once the queue runs out, each further buffer yields no results: with two entries
            // queued, the third buffer gets an empty list.
            if (m_script->perBuffer.empty())
                return {};
            auto results = std::move(m_script->perBuffer.front());
            m_script->perBuffer.pop_front();
            return results;
        }
        std::vector<SpeechResult> finish() override
        {
            QMutexLocker locker(&m_script->lock);
            m_script->finished = true;
            // Returns a copy, so atFinish stays in place for another finish call.
            return m_script->atFinish;
        }

    private:
        std::shared_ptr<Script> m_script;
    };

    // A download the test completes by hand.
    class Request : public SpeechInstallationRequest {
    public:
        // The test sets these two fields directly; the engine side only reads them.
        double fraction = 0.0;
        bool finished = false;
        QFutureInterface<QString> promise;
        double fractionCompleted() const override { return fraction; }
        bool isFinished() const override { return finished; }
        QFuture<QString> downloadAndInstall() override
        {
            promise.reportStarted();
            return promise.future();
        }
        // Sets `finished` before reporting, so isFinished is already true when the future
        // completes with `failure` as its one result.
        void complete(const QString &failure)
        {
            finished = true;
            promise.reportResult(failure);
            promise.reportFinished();
        }
    };

    // Only en-US by default, so any other locale throws modelUnavailable unless `request` is set.
    QStringList installed{QStringLiteral("en-US")};
    QStringList reserved;
    int maximum = 2;
    QStringList calls; // "reserve X", "release X"
    std::optional<AudioFormat> format = AudioFormat::float32(16000, 1);
    std::shared_ptr<Request> request; // handed out once when set
    std::shared_ptr<Script> script = std::make_shared<Script>();

    QStringList installedLocales() override { return installed; }
    QStringList reservedLocales() override { return reserved; }
    int maximumReservedLocales() override { return maximum; }
    // The call is logged before the capacity check, so a refused reserve still shows in `calls`:
    // with maximum 2 and two locales reserved, a third throws and `reserved` keeps two.
    void reserve(const QString &locale) override
    {
        calls.append(QStringLiteral("reserve ") + locale);
        if (reserved.size() >= maximum)
            throw SpeechError(SpeechError::Kind::failed, QStringLiteral("已满"));
        reserved.append(locale);
    }
    bool release(const QString &locale) override
    {
        calls.append(QStringLiteral("release ") + locale);
        // True only if the locale was reserved; every copy of it is removed, and the call is
        // logged either way.
        return reserved.removeAll(locale) > 0;
    }
    std::unique_ptr<SpeechInstallationRequest> assetInstallationRequest(const QString &locale) override
    {
        // There are three outcomes. An uninstalled locale with no request throws. An installed
        // locale with no request gets null. Any locale gets a wrapper around `request` when it is
        // set.
        if (!installed.contains(locale) && !request)
            throw SpeechError(SpeechError::Kind::modelUnavailable,
                              QStringLiteral("没有 ") + locale + QStringLiteral(" 的模型"));
        if (!request)
            return nullptr;
        // Shares the request so the test can drive it.
        struct Shared : SpeechInstallationRequest {
            // Holds the test's Request through a shared pointer, so the caller's unique_ptr owns
            // only this wrapper while the test keeps the same object.
            std::shared_ptr<Request> inner;
            double fractionCompleted() const override { return inner->fractionCompleted(); }
            bool isFinished() const override { return inner->isFinished(); }
            QFuture<QString> downloadAndInstall() override { return inner->downloadAndInstall(); }
        };
        auto shared = std::make_unique<Shared>();
        shared->inner = request;
        return shared;
    }
    // Ignores the locale; a test sets `format` to nullopt to report no usable format.
    std::optional<AudioFormat> bestAvailableAudioFormat(const QString &) override { return format; }
    std::unique_ptr<SpeechDecoder> createDecoder(const QString &, bool, const QString &) override
    {
        // Every decoder shares `script`, so queued results are taken in the order process is
        // called, across all decoders.
        return std::make_unique<Decoder>(script);
    }
};

// Runs `task` to its end and gives the SpeechError it threw, if any. (QCoro::waitFor drops
// exceptions.)
inline std::optional<SpeechError> speechErrorOf(QCoro::Task<> task)
{
    std::optional<SpeechError> error;
    // The inner coroutine catches the error itself, so waitFor sees a task that ends normally.
    // `error` carries the SpeechError out by reference, and it outlives the coroutine because
    // waitFor blocks until the coroutine ends.
    QCoro::waitFor([](QCoro::Task<> awaited, std::optional<SpeechError> &caught) -> QCoro::Task<> {
        try {
            co_await awaited;
        } catch (const SpeechError &thrown) {
            caught = thrown;
        }
    }(std::move(task), error));
    return error;
}
