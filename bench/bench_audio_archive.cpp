// Archiving raw recordings of speech to AAC (10 minutes per channel by default;
// VORNALIS_BENCH_SECONDS sets another length): one channel, a whole two-channel conversation the
// way the controller archives it after a conversation, and whether speech still recognises as well from
// the archived file as from the raw samples.

#include "../Tests/Support/SpeechFixture.h"
#include "App/SessionController.h"
#include "Audio/AudioArchiver.h"
#include "Model/RecordingsFolder.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/SpeechModelLocator.h"

#include "QtBenchmarkMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

qint64 benchSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("VORNALIS_BENCH_SECONDS");
    return seconds > 0 ? seconds : 600;
}

// A raw recording (32-bit float, 16 kHz mono) of `seconds` of flite speech, the meeting sentences
// over and over in one voice; nothing when flite or sox are missing.
bool writeSpeech(const QString &path, qint64 seconds, const QString &voice)
{
    const auto fixture = SpeechFixture::make(SpeechFixture::meetingSentences(), voice, 0.6, 0.3);
    if (!fixture)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 total = seconds * 16000;
    for (qint64 written = 0; written < total;) {
        const qint64 take = std::min<qint64>(total - written, static_cast<qint64>(fixture->samples.size()));
        file.write(reinterpret_cast<const char *>(fixture->samples.data()), take * 4);
        written += take;
    }
    return true;
}

void writeSamples(const QString &path, const std::vector<float> &samples)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char *>(samples.data()),
               static_cast<qint64>(samples.size()) * static_cast<qint64>(sizeof(float)));
}

std::vector<float> decodeFile(const QString &path)
{
    std::vector<float> samples;
    auto reader = AudioFileReader::open(path);
    if (!reader)
        return samples;
    PcmBuffer buffer(reader->processingFormat(), 4096);
    while (reader->read(buffer) && buffer.frameLength() > 0) {
        const std::vector<float> mono = buffer.monoFloatSamples();
        samples.insert(samples.end(), mono.begin(), mono.end());
    }
    return samples;
}

QString recognise(const SpeechModel &model, const std::vector<float> &samples)
{
    PocketsphinxDecoder decoder(model, false);
    QStringList text;
    const auto take = [&](const std::vector<SpeechResult> &results) {
        for (const SpeechResult &result : results) {
            if (result.isFinal)
                text << result.text;
        }
    };
    for (std::size_t offset = 0; offset < samples.size(); offset += 4096) {
        const int length = static_cast<int>(std::min<std::size_t>(4096, samples.size() - offset));
        take(decoder.process(PcmBuffer::fromMonoFloat(samples.data() + offset, length, 16000)));
    }
    take(decoder.finish());
    return text.join(QLatin1Char(' '));
}

} // namespace

static void BM_ArchiveRawRecording(benchmark::State &state)
{
    QTemporaryDir dir;
    // The archive goes to the data root: keep it inside the temporary folder.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const qint64 seconds = benchSeconds();
    const QString raw = dir.filePath(QStringLiteral("raw.pcm"));
    if (!writeSpeech(raw, seconds, QStringLiteral("slt"))) {
        state.SkipWithError("needs flite and sox");
        return;
    }
    const QUuid id = QUuid::createUuid();
    for (auto _ : state) {
        auto name = AudioArchiver::archive(raw, id, AudioChannel::mic);
        benchmark::DoNotOptimize(name);
    }
    state.counters["audio_s"] = static_cast<double>(seconds);
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(seconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArchiveRawRecording)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Both channels of a conversation through the controller's own archiving engine, both asked for
// before either is awaited, as after a conversation. The time is wall time for the pair.
static void BM_ArchiveConversation(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const qint64 seconds = benchSeconds();
    const QString mic = dir.filePath(QStringLiteral("mic.pcm"));
    const QString system = dir.filePath(QStringLiteral("system.pcm"));
    if (!writeSpeech(mic, seconds, QStringLiteral("slt")) || !writeSpeech(system, seconds, QStringLiteral("rms"))) {
        state.SkipWithError("needs flite and sox");
        return;
    }
    const auto engines = SessionController::defaultAnalysisEngines();
    const QUuid id = QUuid::createUuid();
    bool ok = true;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto first = engines.archive(mic, id, AudioChannel::mic);
        auto second = engines.archive(system, id, AudioChannel::system);
        first.waitForFinished();
        second.waitForFinished();
        wall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        ok = ok && first.result() && second.result();
    }
    if (!ok)
        state.SkipWithError("archiving failed");
    state.counters["audio_s_per_channel"] = static_cast<double>(seconds);
    state.counters["wall_s_per_10min"] =
        wall / static_cast<double>(state.iterations()) * 600.0 / static_cast<double>(seconds);
}
BENCHMARK(BM_ArchiveConversation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Flite speech recognised from the raw samples and from its archived file: word error rates and
// the archive's size.
static void BM_RecogniseArchivedSpeech(benchmark::State &state)
{
    // The meeting sentences in three voices: a little over a minute.
    std::optional<SpeechFixture> fixture = SpeechFixture{};
    for (const QString &voice : {QStringLiteral("slt"), QStringLiteral("awb"), QStringLiteral("rms")}) {
        const auto part = SpeechFixture::make(SpeechFixture::meetingSentences(), voice);
        if (!part) {
            fixture.reset();
            break;
        }
        fixture->samples.insert(fixture->samples.end(), part->samples.begin(), part->samples.end());
        fixture->sentences.insert(fixture->sentences.end(), part->sentences.begin(), part->sentences.end());
    }
    const auto model = SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US"));
    if (!fixture || !model) {
        state.SkipWithError("needs flite, sox and the en-US model");
        return;
    }
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString raw = dir.filePath(QStringLiteral("speech.pcm"));
    writeSamples(raw, fixture->samples);
    QStringList reference;
    for (const auto &sentence : fixture->sentences)
        reference << sentence.text;
    double rawError = 0;
    double archivedError = 0;
    double kilobytes = 0;
    for (auto _ : state) {
        const auto name = AudioArchiver::archive(raw, QUuid::createUuid(), AudioChannel::mic);
        if (!name) {
            state.SkipWithError("archiving failed");
            return;
        }
        const QString archived = RecordingsFolder::path() + QLatin1Char('/') + *name;
        kilobytes = static_cast<double>(QFile(archived).size()) / 1024.0;
        rawError = SpeechFixture::wordErrorRate(reference.join(QLatin1Char(' ')), recognise(*model, fixture->samples));
        archivedError =
            SpeechFixture::wordErrorRate(reference.join(QLatin1Char(' ')), recognise(*model, decodeFile(archived)));
    }
    state.counters["wer_raw_pct"] = rawError * 100;
    state.counters["wer_archived_pct"] = archivedError * 100;
    state.counters["archive_kB"] = kilobytes;
    state.counters["audio_s"] = fixture->duration();
}
BENCHMARK(BM_RecogniseArchivedSpeech)->Unit(benchmark::kSecond)->Iterations(1);

VORNALIS_QT_BENCHMARK_MAIN();
