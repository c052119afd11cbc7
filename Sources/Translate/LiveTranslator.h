#pragma once

#include "Platform/Core/AsyncQueue.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/RealClock.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <utility>

class TranslationSession;

// Turns finished English lines (and drafts of partial ones) into Simplified Chinese, one at a
// time, in the order they were submitted. The translation task binder hands it each session;
// lines submitted while no session is ready wait in `pending`. Main thread only.
class LiveTranslator : public QObject {
    Q_OBJECT

public:
    using Item = std::pair<QString, QUuid>;

    static constexpr double downloadDeadline = 60.0;
    static constexpr double drainPollInterval = 0.12;

    explicit LiveTranslator(Clock &clock = RealClock::shared(), QObject *parent = nullptr);

    std::function<void(const QUuid &, const QString &)> onResult;
    std::function<void(const QString &)> onSessionError;
    std::function<void(const QString &)> onStatus;

    void translate(const QString &text, const QUuid &id);
    QCoro::Task<> run(std::shared_ptr<TranslationSession> session);
    QCoro::Task<> drain(double timeout);
    void detach();

    bool hasActiveSession() const { return m_continuation != nullptr; }

    const QList<Item> &pending() const { return m_pending; }
    qint64 submitted() const { return m_submitted; }
    qint64 completed() const { return m_completed; }
    // Texts that `detach` dropped unseen; they no longer count as outstanding.
    qint64 dropped() const { return m_dropped; }

private:
    // One session's queue. A session that is cancelled ends its queue early; what it had not
    // taken yet goes back to `pending`.
    struct Queue {
        AsyncQueue<Item> items;
        bool ended = false;
        bool cancelled = false;
    };

    qint64 outstanding() const { return m_submitted - m_completed - m_dropped; }

    Clock &m_clock;
    QList<Item> m_pending;
    std::shared_ptr<Queue> m_continuation;
    qint64 m_submitted = 0;
    qint64 m_completed = 0;
    qint64 m_dropped = 0;
};
