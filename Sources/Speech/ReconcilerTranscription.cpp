/*
 * Transcribes a whole 16 kHz mono recording offline, one second at a time, on the calling thread.
 * Every public entry point goes through finalResults. It installs the model if needed, builds a
 * decoder that gives only final results and an optional converter, and feeds it chunks pulled
 * through a ReadSamples callback. It then flushes the decoder and drops any results that are not
 * final. tokens turns those results into timed words, and linesOf turns them into Segments.
 */
#include "Speech/ReconcilerTranscription.h"

#include "Platform/Audio/RawRecordingReader.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Speech/SpeechLocale.h"
#include "Speech/SpeechAssets.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// One second at 16 kHz, which is also how often stop is checked. For example, 40000 samples go in
// as chunks of 16000, 16000 and 8000 frames.
constexpr int kChunkFrames = 16000;

} // namespace

ReconcilerTranscription::ReconcilerTranscription(SpeechEngine &engine) : m_engine(engine)
{
}

std::vector<SpeechResult> ReconcilerTranscription::finalResults(qint64 total, const ReadSamples &read,
                                                                const QString &localeId, int &words,
                                                                const std::stop_token &stop) const
{
    const QString locale = SpeechLocale::bcp47(localeId);

    // 1, 2. Keep both of the reconciler's locales when making room.
    SpeechAssets::reserve(locale, {QStringLiteral("zh-CN"), QStringLiteral("en-US")}, m_engine);

    // 3. The model; a missing one that cannot be installed throws.
    if (std::unique_ptr<SpeechInstallationRequest> request = m_engine.assetInstallationRequest(locale)) {
        DiagnosticsLog::shared().log(QStringLiteral("中英分析: 下载 ") + locale + QStringLiteral(" 识别模型…"));
        // An empty answer means the model was installed; any other text is thrown as a failed
        // SpeechError.
        const QString failure = request->downloadAndInstall().result();
        if (!failure.isEmpty())
            throw SpeechError(SpeechError::Kind::failed, failure);
    }

    // 6. Input format F and the decoder's own format.
    const AudioFormat inputFormat = AudioFormat::float32(16000.0, 1);
    const std::optional<AudioFormat> target = m_engine.bestAvailableAudioFormat(locale);
    // With no preferred format, or no converter between the two formats, converter stays null and
    // chunks reach the decoder as 16 kHz float.
    std::unique_ptr<AudioConverter> converter = target ? AudioConverter::create(inputFormat, *target) : nullptr;

    // 4, 7. The decoder, final results only.
    const std::unique_ptr<SpeechDecoder> decoder = m_engine.createDecoder(locale, false, {});

    // 8.
    QElapsedTimer elapsed;
    elapsed.start();

    // 9, 10. One-second chunks, then the end of the input.
    std::vector<SpeechResult> results;
    const auto collect = [&results](std::vector<SpeechResult> produced) {
        std::move(produced.begin(), produced.end(), std::back_inserter(results));
    };
    for (qint64 offset = 0; offset < total; offset += kChunkFrames) {
        // A recording of hours takes minutes: a quit must not wait for it.
        if (stop.stop_requested())
            throw SpeechError(SpeechError::Kind::failed, QStringLiteral("转写已中止"));
        const int length = static_cast<int>(std::min<qint64>(kChunkFrames, total - offset));
        PcmBuffer chunk(inputFormat, length);
        if (!chunk.isValid())
            break;
        const auto got =
            static_cast<int>(std::clamp<qint64>(read(offset, chunk.floatChannelData(0), length), 0, length));
        // When nothing is read, as when a recording read fails, the input ends here; the decoder
        // is still flushed after the loop.
        if (got == 0)
            break;
        chunk.setFrameLength(got);
        // If conversion fails, the unconverted chunk is decoded instead, so that second is not
        // lost.
        if (std::optional<PcmBuffer> converted = convert(chunk, converter.get(), target))
            collect(decoder->process(*converted));
        else
            collect(decoder->process(chunk));
        // A short read means the source ran out; what it gave has already been decoded.
        if (got < length)
            break;
    }
    // The flush can yield results the decoder was still holding; non-final results are dropped
    // only after it.
    collect(decoder->finish());
    std::erase_if(results, [](const SpeechResult &result) { return !result.isFinal; });

    // 12.
    words = 0;
    for (const SpeechResult &result : results)
        words += static_cast<int>(std::count_if(result.words.begin(), result.words.end(), [](const SpeechWord &word) {
            // This is the same test that tokens applies, so the logged count equals the number of
            // tokens.
            return word.timeRange && !word.text.isEmpty();
        }));
    // Audio length is logged in whole seconds, so 40000 samples show as 2.
    DiagnosticsLog::shared().log(QStringLiteral("中英分析: %1 离线识别 %2s 音频用时 %3s, %4 个词")
                                     .arg(locale)
                                     .arg(total / 16000)
                                     .arg(QString::asprintf("%.1f", elapsed.elapsed() / 1000.0))
                                     .arg(words));
    return results;
}

std::vector<ReconcilerToken> ReconcilerTranscription::tokens(const std::vector<float> &samples16k,
                                                             const QString &localeId) const
{
    int words = 0;
    // An empty stop token, so this path cannot be cancelled.
    const std::vector<SpeechResult> results =
        finalResults(qint64(samples16k.size()), readFrom(samples16k), localeId, words, {});
    // 11. A token per timed, non-empty word of every final result.
    std::vector<ReconcilerToken> tokens;
    for (const SpeechResult &result : results) {
        for (const SpeechWord &word : result.words) {
            if (!word.timeRange || word.text.isEmpty())
                continue;
            tokens.push_back(ReconcilerToken{word.text, word.timeRange->first, word.timeRange->second,
                                             word.confidence.value_or(0.0)});
        }
    }
    return tokens;
}

QList<Segment> ReconcilerTranscription::lines(const std::vector<float> &samples16k, const QString &localeId,
                                              const std::stop_token &stop) const
{
    int words = 0;
    return linesOf(finalResults(qint64(samples16k.size()), readFrom(samples16k), localeId, words, stop));
}

QList<Segment> ReconcilerTranscription::lines(const RawRecordingReader &recording, const QString &localeId,
                                              const std::stop_token &stop) const
{
    int words = 0;
    const auto read = [&recording](qint64 first, float *out, qint64 count) {
        // A failed read counts as 0 samples, which ends the input at that point.
        return recording.read(first, out, count).value_or(0);
    };
    // A recording with no readable sample count is treated as empty, so only the decoder's flush
    // runs.
    return linesOf(finalResults(recording.sampleCount().value_or(0), read, localeId, words, stop));
}

ReconcilerTranscription::ReadSamples ReconcilerTranscription::readFrom(const std::vector<float> &samples16k)
{
    // Holds the vector by reference, so it is valid only during the call. finalResults asks only
    // for ranges below total, which is the vector's size, so the copy stays in bounds.
    return [&samples16k](qint64 first, float *out, qint64 count) {
        std::copy_n(samples16k.data() + first, count, out);
        return count;
    };
}

QList<Segment> ReconcilerTranscription::linesOf(const std::vector<SpeechResult> &results)
{
    QList<Segment> lines;
    for (const SpeechResult &result : results) {
        // Results that are only whitespace yield no line, so there can be fewer lines than
        // results.
        const QString text = result.text.trimmed();
        if (text.isEmpty())
            continue;
        Segment line;
        line.english = text;
        line.time = result.start;
        line.end = result.end;
        lines.append(line);
    }
    return lines;
}

std::optional<PcmBuffer> ReconcilerTranscription::convert(const PcmBuffer &buffer, AudioConverter *converter,
                                                          const std::optional<AudioFormat> &format)
{
    if (!converter || !format)
        return std::nullopt;
    // The converter sizes the output for the input's frame count; no size means no conversion.
    const std::optional<int> capacity = converter->outputCapacity(buffer.frameLength());
    if (!capacity)
        return std::nullopt;
    PcmBuffer output(*format, *capacity);
    if (!output.isValid())
        return std::nullopt;
    if (!converter->convert(buffer, output))
        return std::nullopt;
    return output;
}
