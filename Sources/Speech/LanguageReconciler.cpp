/*
 * Runs reconcileNow on a serial executor for each reconcile call, handing back the changed lines
 * with counts. reconcileNow fetches a "zh-CN" transcript and a source-language transcript through
 * tokens(), builds one time window per line of the channel, and marks each line "zh" or "en" from
 * the Chinese tokens that overlap it. Chinese tokens outside every window are then joined by
 * groupOrphans into runs, and the runs that pass stricter tests are inserted as new lines. The
 * insertion positions are computed against the unchanged array and applied last.
 */
#include "Speech/LanguageReconciler.h"

#include "Platform/Speech/SpeechError.h"
#include "Speech/TextMeasures.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Samples at 16 kHz, so a recording of at most 16000 samples is left alone.
constexpr qsizetype oneSecond = 16000;
// Seconds a line is taken to last when it has no end and no later line of its channel.
constexpr double defaultLineLength = 4.0;
constexpr double minWindow = 0.2;
// Seconds of silence between a token's end and the next token's start that split an orphan group.
constexpr double maxOrphanGap = 1.0;

bool isChineseLocale(const QString &localeId)
{
    // Takes the part before the first '-' or '_', so both "zh_TW" and "ZH-Hans" compare as "zh".
    const QString language = localeId.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
    return language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0;
}

QString joinedText(const std::vector<ReconcilerToken> &tokens)
{
    QString text;
    for (const ReconcilerToken &token : tokens)
        text += token.text;
    return text;
}

bool overlaps(const ReconcilerToken &token, double start, double end)
{
    // The bounds are strict, so a token [1.0, 2.0] does not overlap a window starting at 2.0.
    return token.end > start && token.start < end;
}

// Spaces and tabs, not line breaks.
QString trimmedOfSpaces(const QString &text)
{
    // Line breaks are not in the space-separator category, so they survive the trim.
    const auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

LanguageReconciler &LanguageReconciler::shared()
{
    // Leaked on purpose: the after-session analysis may still be running while the process exits.
    static LanguageReconciler *instance = new LanguageReconciler;
    return *instance;
}

LanguageReconciler::LanguageReconciler(Transcription transcription)
    : m_transcription(std::move(transcription)), m_executor(QStringLiteral("vornalis.reconciler"))
{
}

LanguageReconciler::~LanguageReconciler()
{
    // Waits for queued work, whose lambdas capture this, before the members go away.
    m_executor.waitForIdle();
}

void LanguageReconciler::setTranscription(Transcription transcription)
{
    QMutexLocker locker(&m_lock);
    m_transcription = std::move(transcription);
}

QFuture<LanguageReconciler::Reconciled> LanguageReconciler::reconcile(QList<Segment> segments,
                                                                      std::vector<float> samples, AudioChannel channel,
                                                                      bool singleChannel, QString sourceLocale)
{
    // The lambda owns its copies and is mutable so reconcileNow can edit segments in place before
    // they move into the result.
    return m_executor.run([this, segments = std::move(segments), samples = std::move(samples), channel, singleChannel,
                           sourceLocale = std::move(sourceLocale)]() mutable {
        Reconciled result;
        result.outcome = reconcileNow(segments, samples, channel, singleChannel, sourceLocale);
        result.segments = std::move(segments);
        return result;
    });
}

std::vector<ReconcilerToken> LanguageReconciler::tokens(const std::vector<float> &samples, const QString &localeId)
{
    Transcription transcription;
    {
        QMutexLocker locker(&m_lock);
        // The function is copied under the lock and called outside it, so setTranscription never
        // waits for a long transcription.
        transcription = m_transcription;
    }
    // An empty transcription throws; reconcileNow catches it and makes no change.
    if (!transcription)
        throw SpeechError(SpeechError::Kind::modelUnavailable,
                          QStringLiteral("这台电脑没有 %1 的离线识别模型").arg(localeId));
    return transcription(samples, localeId);
}

LanguageReconciler::Outcome LanguageReconciler::reconcileNow(QList<Segment> &segments,
                                                             const std::vector<float> &samples, AudioChannel channel,
                                                             bool singleChannel, const QString &sourceLocale)
{
    // 1. Early exits.
    if (isChineseLocale(sourceLocale))
        return {};
    if (static_cast<qsizetype>(samples.size()) <= oneSecond)
        return {};
    std::vector<Token> chinese;
    // Any failure of the Mandarin transcript leaves the lines untouched and the outcome zero.
    try {
        chinese = tokens(samples, QStringLiteral("zh-CN"));
    } catch (...) {
        return {};
    }
    if (std::none_of(chinese.begin(), chinese.end(),
                     [](const Token &token) { return TextMeasures::cjkRatio(token.text) > 0.0; }))
        return {};

    // 2. The source-language transcript; without it every window is judged on the other tests.
    std::vector<Token> source;
    try {
        source = tokens(samples, sourceLocale);
    } catch (...) {
        source.clear();
    }

    // 3. Windows of the channel's lines, in array order.
    const auto belongs = [&](const Segment &segment) {
        // With one channel every line belongs; otherwise a line needs an origin equal to the
        // channel.
        return singleChannel || (segment.origin && *segment.origin == channel);
    };
    std::vector<Window> windows;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (!belongs(segments[i]))
            continue;
        // The end is the line's own end, else the start of the channel's next line, else start
        // plus 4 s; then at least start plus 0.2 s, e.g. a line at 10.0 followed at 10.1 gets
        // [10.0, 10.2].
        const double t = segments[i].time;
        double e = t + defaultLineLength;
        if (const std::optional<double> end = segments[i].end) {
            e = *end;
        } else {
            for (qsizetype j = i + 1; j < segments.size(); ++j) {
                if (belongs(segments[j])) {
                    e = segments[j].time;
                    break;
                }
            }
        }
        windows.push_back({i, t, std::max(e, t + minWindow)});
    }

    // 4. Decide each window.
    Outcome outcome;
    for (const Window &window : windows) {
        const double v = window.start;
        const double w = window.end;
        Segment &line = segments[window.index];
        std::vector<Token> z;
        std::copy_if(chinese.begin(), chinese.end(), std::back_inserter(z),
                     [&](const Token &token) { return overlaps(token, v, w); });
        // A window with no overlapping Chinese token is labelled "en" without further tests.
        if (z.empty()) {
            line.language = QStringLiteral("en");
            continue;
        }
        const QString text = TextMeasures::tidy(joinedText(z));
        const double ratio = TextMeasures::cjkRatio(text);
        const double chineseConfidence = TextMeasures::weightedConfidence(z);
        std::vector<Token> heard;
        std::copy_if(source.begin(), source.end(), std::back_inserter(heard),
                     [&](const Token &token) { return overlaps(token, v, w); });
        const double sourceConfidence = TextMeasures::weightedConfidence(heard);
        double covered = 0.0;
        // Only tokens with CJK characters count, each clipped to the window: window [10, 14] with
        // tokens [9, 11] and [12, 13] gives 2 s, coverage 0.5, below 0.55.
        for (const Token &token : z) {
            if (TextMeasures::cjkRatio(token.text) > 0.0)
                covered += std::max(0.0, std::min(token.end, w) - std::max(token.start, v));
        }
        const double coverage = covered / std::max(w - v, minWindow);

        // Every comparison with a value that is not a number fails.
        const bool spokenInChinese = ratio >= minCJKRatio && chineseConfidence >= minChineseConfidence
                                     && sourceConfidence + minConfidenceLead <= chineseConfidence
                                     && coverage >= minCoverage && TextMeasures::looksChinese(text);
        // The Chinese text replaces the line's text and its translation is dropped. The lead test
        // needs, e.g., source 0.6 against Chinese 0.8; source 0.7 fails.
        if (spokenInChinese) {
            line.english = text;
            line.chinese.reset();
            line.language = QStringLiteral("zh");
            ++outcome.relabelled;
        } else {
            line.language = QStringLiteral("en");
        }
    }

    // 5.–6. Orphan groups that pass become new lines.
    struct Addition {
        qsizetype position;
        Segment segment;
    };
    std::vector<Addition> additions;
    // Orphan groups need 0.8 confidence and at least two characters, stricter than lines.
    const double minGroupConfidence = minChineseConfidence + 0.1;
    for (const std::vector<Token> &group : groupOrphans(chinese, windows)) {
        const QString text = TextMeasures::tidy(joinedText(group));
        if (!(TextMeasures::cjkRatio(text) >= minCJKRatio && TextMeasures::characters(text).size() >= 2
              && TextMeasures::weightedConfidence(group) >= minGroupConfidence && TextMeasures::looksChinese(text)))
            continue;
        Segment segment;
        segment.english = text;
        segment.time = group.front().start;
        segment.end = group.back().end;
        if (!singleChannel)
            segment.origin = channel;
        segment.language = QStringLiteral("zh");
        // Goes before the channel's first line that starts later than the group, or at the end;
        // indices refer to the array before any insertion.
        qsizetype position = segments.size();
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (belongs(segments[i]) && segments[i].time > segment.time) {
                position = i;
                break;
            }
        }
        additions.push_back({position, std::move(segment)});
    }

    // 7. Insert in order of decreasing position; for one position the latest line first, so that
    // earlier insertions move nothing still to come and shared positions end up in time order.
    std::vector<size_t> order(additions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Descending position, then descending time, then descending index. For additions at 5, 3 (7.0
    // s) and 3 (6.0 s), 5 goes first, then 7.0, then 6.0, which pushes 7.0 after it.
    std::stable_sort(order.begin(), order.end(), [&additions](size_t a, size_t b) {
        if (additions[a].position != additions[b].position)
            return additions[a].position > additions[b].position;
        if (additions[a].segment.time != additions[b].segment.time)
            return additions[a].segment.time > additions[b].segment.time;
        return a > b;
    });
    for (size_t i : order)
        segments.insert(additions[i].position, additions[i].segment);
    // Every group that passed is counted, so this equals the number of lines inserted.
    outcome.added = static_cast<int>(additions.size());
    return outcome;
}

std::vector<std::vector<ReconcilerToken>> LanguageReconciler::groupOrphans(const std::vector<Token> &chinese,
                                                                           const std::vector<Window> &windows)
{
    std::vector<std::vector<Token>> groups;
    std::vector<Token> open;
    // Clearing after the move leaves open empty whatever the moved-from state.
    const auto close = [&] {
        if (!open.empty()) {
            groups.push_back(std::move(open));
            open.clear();
        }
    };

    for (const Token &token : chinese) {
        // A token with any CJK character counts; others may still count as punctuation below.
        bool counted = TextMeasures::cjkRatio(token.text) > 0.0;
        if (!counted) {
            // Chinese punctuation continues a group but never starts one.
            const QString trimmed = trimmedOfSpaces(token.text);
            // Needs an open group and every character CJK-like, so punctuation alone never starts
            // a group.
            if (!trimmed.isEmpty() && !open.empty()) {
                const QStringList chars = TextMeasures::characters(trimmed);
                counted = std::all_of(chars.begin(), chars.end(), [](const QString &c) {
                    return TextMeasures::isCJKLike(TextMeasures::firstScalar(c));
                });
            }
        }
        if (!counted) {
            close();
            continue;
        }
        // A token inside any line's window ends the open group, so no group spans a line.
        const bool covered = std::any_of(windows.begin(), windows.end(), [&](const Window &window) {
            return window.start < token.end && token.start < window.end;
        });
        if (covered) {
            close();
            continue;
        }
        // A gap over one second starts a new group, e.g. end 4.0 then start 5.2.
        if (!open.empty() && token.start - open.back().end > maxOrphanGap)
            close();
        open.push_back(token);
    }
    // The last open group is kept.
    close();
    return groups;
}
