#pragma once

#include "Platform/Core/Clock.h"
#include "Platform/Core/RealClock.h"
#include "Translate/TranslationQueue.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TranslationSession;

// Turns finished English lines (and drafts of partial ones) into Simplified Chinese, one at a
// time. The translation task binder hands it each session; what is submitted while no session is
// ready waits in the queue. Finished lines go before drafts, and only the newest draft of a
// channel waits. A failed line is never given a text: it is reported, tried again with back-off
// and, after its last try, kept aside until the engine recovers from a run of failures or a new
// session is ready; while lines are given up on, one of them is tried again every minute to see
// whether the engine is back. Main thread only.
class LiveTranslator : public QObject {
    Q_OBJECT

public:
    using Item = std::pair<QString, QUuid>;

    static constexpr double downloadDeadline = 60.0;
    static constexpr double drainPollInterval = 0.12;

    explicit LiveTranslator(Clock &clock = RealClock::shared(), QObject *parent = nullptr);

    std::function<void(const QUuid &, const QString &)> onResult;
    // A text that could not be translated this time: its identifier, the engine's reason and
    // whether it will be tried again by itself.
    std::function<void(const QUuid &, const QString &reason, bool retrying)> onFailure;
    std::function<void(const QString &)> onSessionError;
    std::function<void(const QString &)> onStatus;
    // Several translations in a row failed (reason, the engine's name); the reason changed while
    // they keep failing; and the engine answered again after that.
    std::function<void(const QString &reason, const QString &engine)> onTrouble;
    std::function<void(const QString &reason, const QString &engine)> onTroubleChanged;
    std::function<void()> onRecovered;

    void translate(const QString &text, const QUuid &id);
    // A line of a conversation saved without its translation: sent when nothing of the running
    // conversation waits, tried again like any line, and not waited for by `drain`.
    void translateSaved(const QString &text, const QUuid &id);
    // A draft for `slot` (a channel): replaces the slot's queued draft, whose identifier it answers.
    std::optional<QUuid> translateDraft(const QString &text, const QUuid &id, int slot);
    // The slot's queued draft is not needed any more; answers its identifier.
    std::optional<QUuid> withdrawDraft(int slot);
    QCoro::Task<> run(std::shared_ptr<TranslationSession> session);
    // Waits at most `timeout` for the finished lines queued or being translated.
    QCoro::Task<> drain(double timeout);
    // The conversation is over: queued drafts are dropped. Finished lines are still translated.
    void detach();

    bool hasActiveSession() const { return m_loop != nullptr; }

    // What waits to be sent, finished lines first.
    QList<Item> pending() const;
    qint64 submitted() const { return m_submitted; }
    qint64 completed() const { return m_completed; }
    // Drafts that were replaced or dropped unseen.
    qint64 dropped() const { return m_dropped; }
    // Finished lines without a translation yet: queued, being translated, or failed and waiting
    // for their next try. Lines given up on until the engine recovers, and lines of saved
    // conversations, are not counted.
    int waiting() const;
    int givenUp() const { return int(m_givenUp.size()); }
    bool inTrouble() const { return m_troubled; }

signals:
    void waitingChanged();

private:
    // One session's reading loop; a cancelled session ends it, and what it had not taken stays
    // queued for the next one.
    struct Loop {
        bool cancelled = false;
    };
    struct Scheduled {
        QString text;
        quint64 token = 0; // the timer that may send it again; also the order of the failures
        bool saved = false;
    };

    qint64 outstandingFinals() const;
    void failed(const TranslationQueue::Entry &entry, const QString &reason, const QString &engine);
    void requeue(const QString &text, const QUuid &id, bool saved);
    void succeeded();
    // Sends every failed line again now.
    void retryAllNow();
    // While the engine is in trouble and lines were given up on, one of them is sent again now and
    // then, so that an engine that comes back is noticed even when nothing else is said.
    void probeWhileGivenUp();
    static QCoro::Task<> probeLater(QPointer<LiveTranslator> self, Clock &clock, double delay);
    static QCoro::Task<> retryLater(QPointer<LiveTranslator> self, Clock &clock, QUuid id, quint64 token, double delay);

    Clock &m_clock;
    TranslationQueue m_queue;
    std::shared_ptr<Loop> m_loop;
    // Finished lines being translated now, by any loop.
    int m_finalsInFlight = 0;
    // Failures so far of each finished line that has not been translated yet.
    QHash<QUuid, int> m_failures;
    // Failed finished lines waiting for their retry, and those given up on until the engine
    // answers again.
    QHash<QUuid, Scheduled> m_retrying;
    QHash<QUuid, Scheduled> m_givenUp;
    quint64 m_nextToken = 0;
    bool m_probeScheduled = false;
    // The given-up line sent last to see whether the engine is back; null when none.
    QUuid m_probing;
    int m_failuresInARow = 0;
    bool m_troubled = false;
    QString m_troubleReason;
    qint64 m_submitted = 0;
    qint64 m_completed = 0;
    qint64 m_dropped = 0;
};
