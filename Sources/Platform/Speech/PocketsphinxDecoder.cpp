#include "Platform/Speech/PocketsphinxDecoder.h"

#include "Platform/Speech/SpeechError.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double kSampleRate = 16000.0;
// pocketsphinx's voice-activity state is read after each piece: small pieces place the end of
// an utterance precisely.
constexpr int kPieceSamples = 512;
// Partial hypotheses are asked for every 0.25 s of speech; each costs a back-trace.
constexpr qint64 kPartialIntervalSamples = 4000;
// How many frames of speech the starting mean counts for when the running mean is updated.
constexpr int kStartingMeanFrames = 100;
// A stream's mean is worth keeping once it has heard a few sentences.
constexpr qint64 kSettledSpeechSamples = 3 * 16000;

// The model's files and the tuned search, with `overrides` in place of any of them.
std::vector<std::pair<QByteArray, QByteArray>>
decoderArguments(const SpeechModel &model, double vadThreshold,
                 const std::vector<std::pair<QByteArray, QByteArray>> &overrides)
{
    std::vector<std::pair<QByteArray, QByteArray>> arguments = {
        {"-hmm", model.acousticModel.toLocal8Bit()},
        {"-lm", model.languageModel.toLocal8Bit()},
        {"-dict", model.dictionary.toLocal8Bit()},
        {"-samprate", "16000"},
        // The defaults of the en-us model (language weight 6.5, forward-flat pass, best-path
        // lattice search) scored best on meeting-style speech; -bestpath also gives word posteriors.
        {"-bestpath", "yes"},
        // At most 5000 active HMMs a frame (pocketsphinx's default is 30000): a channel decodes
        // in 0.145 of real time instead of 0.164 clean, 0.22 instead of 0.29 in pink noise, at
        // the same word error rate (7.3 % clean, 25.1 against 25.3 % noisy, seven voices). 3000
        // costs nothing there but spoils a noisy first line the warm start gets right; fewer
        // Gaussians (-topn 2), no forward-flat pass, half the frames (-ds 2) or narrower beams
        // each cost 2-7 points in noise.
        {"-maxhmmpf", "5000"},
        // Utterances end after pocketsphinx's default 50 frames (0.5 s) of silence: sentences
        // pause up to 0.4 s at commas, and 40 frames split 11 of 56 such sentences against 1
        // (22 against 9 in noise), 30 frames 42.
        {"-vad_postspeech", "50"},
        {"-vad_threshold", QByteArray::number(vadThreshold, 'f', 2)},
    };
    for (const auto &[name, value] : overrides) {
        const auto same = std::find_if(arguments.begin(), arguments.end(),
                                       [&name](const auto &argument) { return argument.first == name; });
        if (same != arguments.end())
            same->second = value;
        else
            arguments.emplace_back(name, value);
    }
    return arguments;
}

void silencePocketsphinxLog()
{
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

} // namespace

PocketsphinxDecoder::PocketsphinxDecoder(const SpeechModel &model, bool partialResults)
    : PocketsphinxDecoder(model, Options{partialResults, {}, {}, kDefaultVadThreshold, {}})
{
}

PocketsphinxDecoder::PocketsphinxDecoder(const SpeechModel &model, Options options)
    : m_partialResults(options.partialResults), m_onSettledMean(std::move(options.onSettledMean))
{
    silencePocketsphinxLog();
    m_arguments = decoderArguments(model, options.vadThreshold, options.arguments);
    std::vector<char *> argv = {const_cast<char *>("pocketsphinx")};
    for (const auto &[name, value] : m_arguments) {
        argv.push_back(const_cast<char *>(name.constData()));
        argv.push_back(const_cast<char *>(value.constData()));
    }
    cmd_ln_t *config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), TRUE);
    if (config)
        m_decoder = ps_init(config);
    if (config)
        cmd_ln_free_r(config); // the decoder keeps its own reference
    // The model's feat.params overrides -cmninit, so the starting mean is set on the built decoder.
    if (m_decoder && !options.startingMean.empty()) {
        feat_t *features = ps_get_feat(m_decoder);
        if (features && features->cmn_struct
            && options.startingMean.size() == static_cast<std::size_t>(features->cmn_struct->veclen)) {
            std::vector<mfcc_t> mean(options.startingMean.begin(), options.startingMean.end());
            cmn_live_set(features->cmn_struct, mean.data());
            // cmn_live_set weighs the mean as 5 s of speech, which would hold a voice far from
            // it back for several lines; as one second, the first line's own frames soon lead.
            cmn_t *cmn = features->cmn_struct;
            cmn->nframe = kStartingMeanFrames;
            for (int i = 0; i < cmn->veclen; ++i)
                cmn->sum[i] = mean[static_cast<std::size_t>(i)] * kStartingMeanFrames;
        }
    }
    if (!m_decoder || ps_start_stream(m_decoder) < 0 || ps_start_utt(m_decoder) < 0) {
        if (m_decoder)
            ps_free(m_decoder);
        m_decoder = nullptr;
        throw SpeechError(SpeechError::Kind::failed, QStringLiteral("无法加载识别模型 (%1)").arg(model.locale));
    }
    m_frameRate = cmd_ln_int32_r(ps_get_config(m_decoder), "-frate");
    if (m_frameRate <= 0)
        m_frameRate = 100.0;
}

PocketsphinxDecoder::~PocketsphinxDecoder()
{
    if (m_decoder)
        ps_free(m_decoder);
}

AudioFormat PocketsphinxDecoder::audioFormat() const
{
    return AudioFormat::float32(kSampleRate, 1);
}

std::vector<SpeechResult> PocketsphinxDecoder::process(const PcmBuffer &buffer)
{
    std::vector<SpeechResult> results;
    if (m_finished || buffer.frameLength() == 0)
        return results;
    if (!(buffer.format() == audioFormat()))
        throw SpeechError(SpeechError::Kind::failed, QStringLiteral("识别器收到的音频格式不对"));

    const float *samples = buffer.floatChannelData(0);
    std::vector<int16_t> pcm(static_cast<std::size_t>(buffer.frameLength()));
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    for (int offset = 0; offset < static_cast<int>(pcm.size()); offset += kPieceSamples)
        feed(pcm.data() + offset, std::min(kPieceSamples, static_cast<int>(pcm.size()) - offset), results);
    return results;
}

std::vector<SpeechResult> PocketsphinxDecoder::finish()
{
    std::vector<SpeechResult> results;
    if (m_finished)
        return results;
    m_finished = true;
    if (m_inUtterance)
        endUtterance(results);
    else
        ps_end_utt(m_decoder);
    if (m_onSettledMean && m_speechSamples >= kSettledSpeechSamples)
        m_onSettledMean(cepstralMean());
    return results;
}

PocketsphinxDecoder::CepstralMean PocketsphinxDecoder::cepstralMean() const
{
    feat_t *features = ps_get_feat(m_decoder);
    if (!features || !features->cmn_struct)
        return {};
    std::vector<mfcc_t> mean(static_cast<std::size_t>(features->cmn_struct->veclen));
    cmn_live_get(features->cmn_struct, mean.data());
    return CepstralMean(mean.begin(), mean.end());
}

void PocketsphinxDecoder::feed(const int16_t *samples, int count, std::vector<SpeechResult> &results)
{
    if (ps_process_raw(m_decoder, samples, static_cast<size_t>(count), FALSE, FALSE) < 0)
        throw SpeechError(SpeechError::Kind::failed, QStringLiteral("识别器解码出错"));
    m_samplesFed += count;
    const bool inSpeech = ps_get_in_speech(m_decoder) != 0;
    if (inSpeech && !m_inUtterance) {
        m_inUtterance = true;
        m_utteranceStartSample = m_samplesFed - count;
        m_samplesSincePartial = 0;
        m_lastPartial.clear();
        m_partialReported = false;
    } else if (!inSpeech && m_inUtterance) {
        endUtterance(results);
        return;
    }
    if (m_inUtterance && m_partialResults) {
        m_samplesSincePartial += count;
        if (m_samplesSincePartial >= kPartialIntervalSamples) {
            m_samplesSincePartial = 0;
            reportPartial(results);
        }
    }
}

void PocketsphinxDecoder::reportPartial(std::vector<SpeechResult> &results)
{
    int32 score = 0;
    const char *hypothesis = ps_get_hyp(m_decoder, &score);
    std::vector<QString> words;
    for (const QString &raw :
         QString::fromUtf8(hypothesis ? hypothesis : "").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString word = cleanWord(raw.toUtf8().constData());
        if (!word.isEmpty())
            words.push_back(word);
    }
    const QString text = sentenceText(words);
    if (text.isEmpty() || text == m_lastPartial)
        return;
    m_lastPartial = text;
    m_partialReported = true;
    results.push_back(SpeechResult{text, false, 0.0, 0.0, {}});
}

void PocketsphinxDecoder::endUtterance(std::vector<SpeechResult> &results)
{
    m_inUtterance = false;
    m_speechSamples += m_samplesFed - m_utteranceStartSample;
    if (ps_end_utt(m_decoder) < 0)
        throw SpeechError(SpeechError::Kind::failed, QStringLiteral("识别器解码出错"));

    logmath_t *logmath = ps_get_logmath(m_decoder);
    SpeechResult result;
    result.isFinal = true;
    std::vector<QString> texts;
    for (ps_seg_t *seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) {
        const QString word = cleanWord(ps_seg_word(seg));
        if (word.isEmpty())
            continue;
        int startFrame = 0;
        int endFrame = 0;
        ps_seg_frames(seg, &startFrame, &endFrame);
        int32 acoustic = 0;
        int32 language = 0;
        int32 backoff = 0;
        const double posterior = logmath_exp(logmath, ps_seg_prob(seg, &acoustic, &language, &backoff));
        // End frames are inclusive.
        const std::pair<double, double> range(startFrame / m_frameRate, (endFrame + 1) / m_frameRate);
        if (result.words.empty())
            result.start = range.first;
        result.end = range.second;
        result.words.push_back(SpeechWord{word, range, std::clamp(posterior, 0.0, 1.0)});
        texts.push_back(word);
    }
    result.text = sentenceText(texts);
    if (result.words.empty()) {
        result.start = m_utteranceStartSample / kSampleRate;
        result.end = m_samplesFed / kSampleRate;
    }
    // A burst of noise with nothing recognised and nothing shown is no line.
    if (!result.words.empty() || m_partialReported)
        results.push_back(std::move(result));
    m_partialReported = false;
    m_lastPartial.clear();

    if (!m_finished && ps_start_utt(m_decoder) < 0)
        throw SpeechError(SpeechError::Kind::failed, QStringLiteral("识别器解码出错"));
}

QString PocketsphinxDecoder::cleanWord(const char *word)
{
    if (!word)
        return {};
    QString text = QString::fromUtf8(word).trimmed();
    if (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('[')) || text.startsWith(QStringLiteral("++")))
        return {};
    // A pronunciation variant ends in "(2)". No static object here: decoder threads may still
    // run while the process ends.
    if (text.endsWith(QLatin1Char(')'))) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        bool number = open >= 0 && open + 1 < text.size() - 1;
        for (qsizetype i = open + 1; number && i < text.size() - 1; ++i)
            number = text.at(i).isDigit() && text.at(i).unicode() < 128;
        if (number)
            text.truncate(open);
    }
    return text;
}

QString PocketsphinxDecoder::sentenceText(const std::vector<QString> &words)
{
    QStringList out;
    for (QString word : words) {
        if (word == QLatin1String("i") || word.startsWith(QLatin1String("i'")))
            word[0] = QLatin1Char('I');
        out.append(word);
    }
    QString text = out.join(QLatin1Char(' '));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
