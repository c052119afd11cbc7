// The recogniser's own delay from the end of each spoken sentence to its final result, on the
// audio the live figures play (bench/app_figures.sh), so that what the application adds on top
// can be told apart:
//
//   bench_end_of_speech [benchmark flags] [--echo-reference=PLAYED.wav] FILE.wav...
//
// Each FILE.wav comes with FILE.wav.ends: where each sentence ends, in seconds, one a line. The
// audio goes through the application's decoder (its engine, settings and trimmed dictionary) as
// capture delivers it: 960-frame pieces converted to the decoder's format by the application's
// converter, each arriving when it would have been heard. With an echo reference, each FILE.wav is
// a microphone heard while the computer played PLAYED.wav (mono, at the file's rate): its pieces
// first go through the application's echo canceller at its rate, beside the same stretch of
// PLAYED.wav, as the microphone's do while both channels listen. A result is ready once the piece
// that gave it has arrived and been decoded, after any pieces still waiting before it. A
// sentence's delay runs from its end to the first final result after it. Rows: one per file, with
// each sentence's delay, then "all".

#include "Audio/MicrophoneCapture.h"
#include "Platform/Audio/AudioConverter.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Audio/EchoCanceller.h"
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Speech/SpeechTranscriber.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <optional>
#include <string>

namespace {

constexpr int kPieceFrames = MicrophoneCapture::framesPerBuffer;

struct Delays {
    std::vector<std::optional<double>> seconds; // per sentence; nothing when no final came after its end
    QString error;
};

std::vector<double> sentenceEnds(const QString &wav)
{
    QFile file(wav + QStringLiteral(".ends"));
    std::vector<double> ends;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ends;
    while (!file.atEnd()) {
        bool ok = false;
        const double end = QString::fromUtf8(file.readLine()).trimmed().toDouble(&ok);
        if (ok)
            ends.push_back(end);
    }
    return ends;
}

// What the microphone channel makes of each piece of a microphone file: the piece itself, or with
// an echo reference what the echo canceller leaves of it beside the same stretch of the reference,
// both taken to the canceller's rate first as capture takes them.
class MicrophonePieces {
public:
    // False with `error` set when the reference cannot go with `format`.
    bool open(const QString &reference, const AudioFormat &format, QString &error)
    {
        if (reference.isEmpty())
            return true;
        m_reference = AudioFileReader::open(reference, &error);
        if (!m_reference)
            return false;
        if (!(m_reference->processingFormat() == format) || format.channelCount != 1) {
            error = QStringLiteral("the echo reference and the microphone file differ in format or are not mono");
            return false;
        }
        const AudioFormat cancelled = AudioFormat::float32(MicrophoneCapture::echoCancellationRate, 1);
        m_nearConverter = AudioConverter::create(format, cancelled);
        m_farConverter = AudioConverter::create(format, cancelled);
        if (!m_nearConverter || !m_farConverter) {
            error = QStringLiteral("no conversion to the echo canceller's rate");
            return false;
        }
        m_canceller = EchoCanceller::create(MicrophoneCapture::echoCancellationRate, &error);
        m_played = PcmBuffer(format, kPieceFrames);
        return m_canceller != nullptr;
    }

    const PcmBuffer &heard(const PcmBuffer &piece)
    {
        if (!m_canceller)
            return piece;
        // After its end the reference is silence.
        if (!m_reference->read(m_played))
            m_played.setFrameLength(0);
        std::vector<float> played = m_played.monoFloatSamples();
        played.resize(static_cast<std::size_t>(piece.frameLength()), 0.0f);
        const std::vector<float> far = converted(
            *m_farConverter, PcmBuffer::fromMonoFloat(played.data(), piece.frameLength(), piece.format().sampleRate));
        const std::vector<float> near = converted(*m_nearConverter, piece);
        m_canceller->addFarEnd(far.data(), static_cast<int>(far.size()));
        m_cleaned.clear();
        m_canceller->processNearEnd(near.data(), static_cast<int>(near.size()), m_cleaned);
        m_out = PcmBuffer::fromMonoFloat(m_cleaned.data(), static_cast<int>(m_cleaned.size()),
                                         MicrophoneCapture::echoCancellationRate);
        return m_out;
    }

private:
    static std::vector<float> converted(AudioConverter &converter, const PcmBuffer &piece)
    {
        PcmBuffer out(converter.outputFormat(), converter.outputCapacity(piece.frameLength()).value_or(0));
        if (!converter.convert(piece, out))
            return {};
        return out.monoFloatSamples();
    }

    std::unique_ptr<AudioFileReader> m_reference;
    std::unique_ptr<AudioConverter> m_nearConverter;
    std::unique_ptr<AudioConverter> m_farConverter;
    std::unique_ptr<EchoCanceller> m_canceller;
    PcmBuffer m_played;
    std::vector<float> m_cleaned;
    PcmBuffer m_out;
};

// When each final result of `wav` is ready, in seconds of the audio's own time.
std::optional<std::vector<double>> finalTimes(const QString &wav, const QString &echoReference,
                                              PocketsphinxEngine &engine, QString &error)
{
    const auto reader = AudioFileReader::open(wav, &error);
    if (!reader)
        return std::nullopt;
    MicrophonePieces microphone;
    if (!microphone.open(echoReference, reader->processingFormat(), error))
        return std::nullopt;
    const QString locale = QStringLiteral("en-US");
    // The live transcriber's settings: partial results on.
    const SpeechTranscriber module(locale, SpeechTranscriber::Preset::progressiveTranscription);
    const auto format = engine.bestAvailableAudioFormat(locale);
    if (!format) {
        error = PocketsphinxEngine::missingModelMessage(locale);
        return std::nullopt;
    }
    std::unique_ptr<SpeechDecoder> decoder;
    try {
        decoder = engine.createDecoder(locale, module.reportsVolatileResults(), module.stream());
    } catch (const SpeechError &failure) {
        error = failure.message();
        return std::nullopt;
    }
    std::unique_ptr<AudioConverter> converter;

    std::vector<double> times;
    PcmBuffer piece(reader->processingFormat(), kPieceFrames);
    double heard = 0.0; // audio time at the end of the pieces read so far
    double free = 0.0;  // when the decoder is done with the pieces before this one
    while (reader->read(piece) && piece.frameLength() > 0) {
        heard += piece.seconds();
        const PcmBuffer &cleaned = microphone.heard(piece);
        if (cleaned.frameLength() == 0)
            continue; // the canceller waits for a whole 10 ms
        if (!converter)
            converter = AudioConverter::create(cleaned.format(), *format);
        if (!converter) {
            error = QStringLiteral("no conversion to the decoder's format");
            return std::nullopt;
        }
        PcmBuffer converted(*format, converter->outputCapacity(cleaned.frameLength()).value_or(0));
        if (!converter->convert(cleaned, converted)) {
            error = QStringLiteral("conversion failed");
            return std::nullopt;
        }
        QElapsedTimer spent;
        spent.start();
        std::vector<SpeechResult> results;
        try {
            results = decoder->process(converted);
        } catch (const SpeechError &failure) {
            error = failure.message();
            return std::nullopt;
        }
        free = std::max(free, heard) + static_cast<double>(spent.nsecsElapsed()) / 1e9;
        for (const SpeechResult &result : results) {
            if (result.isFinal)
                times.push_back(free);
        }
    }
    return times;
}

Delays measure(const QString &wav, const QString &echoReference, PocketsphinxEngine &engine)
{
    Delays delays;
    const std::vector<double> ends = sentenceEnds(wav);
    if (ends.empty()) {
        delays.error = QStringLiteral("no sentence ends in ") + wav + QStringLiteral(".ends");
        return delays;
    }
    const auto finals = finalTimes(wav, echoReference, engine, delays.error);
    if (!finals)
        return delays;
    for (const double end : ends) {
        const auto later = std::upper_bound(finals->begin(), finals->end(), end);
        delays.seconds.push_back(later != finals->end() ? std::optional(*later - end) : std::nullopt);
    }
    return delays;
}

struct Files {
    QStringList wavs;
    QString echoReference;
    QTemporaryDir dictionaries;
    std::map<QString, Delays> measured;
};

Files &files()
{
    static Files all;
    return all;
}

const Delays &measured(const QString &wav)
{
    Files &all = files();
    if (const auto it = all.measured.find(wav); it != all.measured.end())
        return it->second;
    // The application's engine without its stored cepstral means: a first conversation.
    PocketsphinxEngine engine({}, {}, [&all] { return all.dictionaries.path(); });
    return all.measured[wav] = measure(wav, all.echoReference, engine);
}

// A file's row also gives each sentence's delay, in the order of its ends file.
void report(benchmark::State &state, const std::vector<std::optional<double>> &perSentence, bool eachSentence)
{
    std::vector<double> delays;
    for (std::size_t i = 0; i < perSentence.size(); ++i) {
        if (!perSentence[i])
            continue;
        delays.push_back(1000.0 * *perSentence[i]);
        if (eachSentence)
            state.counters["sentence_" + std::to_string(i + 1) + "_ms"] = delays.back();
    }
    state.counters["sentences"] = static_cast<double>(perSentence.size());
    state.counters["finals"] = static_cast<double>(delays.size());
    state.counters["max_ms"] = delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end());
    state.counters["mean_ms"] =
        delays.empty() ? 0.0 : std::accumulate(delays.begin(), delays.end(), 0.0) / static_cast<double>(delays.size());
}

void BM_EndOfSpeech(benchmark::State &state, const QStringList &wavs)
{
    for (auto _ : state) {
        // A file's row decodes it; the row of all of them reuses those figures.
        std::vector<std::optional<double>> delays;
        for (const QString &wav : wavs) {
            const Delays &one = measured(wav);
            if (!one.error.isEmpty()) {
                state.SkipWithError(one.error.toStdString().c_str());
                return;
            }
            delays.insert(delays.end(), one.seconds.begin(), one.seconds.end());
        }
        report(state, delays, wavs.size() == 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What Google Benchmark did not take are the echo reference and the files.
    QStringList &wavs = files().wavs;
    const QString referenceFlag = QStringLiteral("--echo-reference=");
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(referenceFlag))
            files().echoReference = argument.mid(referenceFlag.size());
        else
            wavs.append(argument);
    }
    if (wavs.isEmpty()) {
        fprintf(stderr,
                "usage: %s [benchmark flags] [--echo-reference=PLAYED.wav] FILE.wav... (each with FILE.wav.ends)\n",
                argv[0]);
        return 2;
    }
    for (const QString &wav : wavs) {
        const std::string name = "BM_EndOfSpeech/" + QFileInfo(wav).fileName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), BM_EndOfSpeech, QStringList{wav})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_EndOfSpeech/all", BM_EndOfSpeech, wavs)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
