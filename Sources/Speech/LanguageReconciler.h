#pragma once

#include "Model/AudioChannel.h"
#include "Model/Segment.h"
#include "Platform/Core/SerialExecutor.h"
#include "Speech/ReconcilerToken.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <vector>

// After a conversation, finds the lines of one channel that were really spoken in Mandarin and
// relabels them, and turns confident Chinese speech that no line covers into new lines. Works
// from two offline transcripts of the channel's recording: one as "zh-CN", one in the source
// language. Calls run one at a time on its own executor.
class LanguageReconciler {
public:
    using Token = ReconcilerToken;
    // Offline transcription of 16 kHz mono samples in a locale (BCP-47), in transcript order.
    // Runs on the reconciler's executor; throws SpeechError.
    using Transcription =
        std::function<std::vector<Token>(const std::vector<float> &samples16k, const QString &localeId)>;

    struct Outcome {
        int relabelled = 0;
        int added = 0;
        bool operator==(const Outcome &) const = default;
    };

    // The lines after the call, with its outcome.
    struct Reconciled {
        QList<Segment> segments;
        Outcome outcome;
    };

    static constexpr double minCoverage = 0.55;
    static constexpr double minCJKRatio = 0.5;
    static constexpr double minChineseConfidence = 0.7;
    static constexpr double minConfidenceLead = 0.15;

    // The process-wide instance, created on first use. Until a transcription is set it has no
    // Mandarin model and changes nothing.
    static LanguageReconciler &shared();

    explicit LanguageReconciler(Transcription transcription = {});
    ~LanguageReconciler();

    LanguageReconciler(const LanguageReconciler &) = delete;
    LanguageReconciler &operator=(const LanguageReconciler &) = delete;

    void setTranscription(Transcription transcription);

    // Never fails. `segments` are the conversation's lines; the result holds them as changed.
    QFuture<Reconciled> reconcile(QList<Segment> segments, std::vector<float> samples, AudioChannel channel,
                                  bool singleChannel, QString sourceLocale);

private:
    // The time span that stands for one line of the channel.
    struct Window {
        qsizetype index;
        double start;
        double end;
    };

    Outcome reconcileNow(QList<Segment> &segments, const std::vector<float> &samples, AudioChannel channel,
                         bool singleChannel, const QString &sourceLocale);
    std::vector<Token> tokens(const std::vector<float> &samples, const QString &localeId);
    static std::vector<std::vector<Token>> groupOrphans(const std::vector<Token> &chinese,
                                                        const std::vector<Window> &windows);

    QMutex m_lock; // guards m_transcription only
    Transcription m_transcription;
    SerialExecutor m_executor;
};
