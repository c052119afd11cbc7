#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

#include <coroutine>
#include <deque>
#include <optional>

// What waits for the translator: finished lines in the order they came, and at most one draft
// per slot (a channel), the newest, taken only when no finished line waits. A draft that a newer
// draft or its line's final text replaces is never sent. Lines of conversations saved earlier
// come last, so they never hold up what is being said now. One reader at a time; main thread only.
class TranslationQueue {
public:
    struct Entry {
        QString text;
        QUuid id;
        std::optional<int> slot; // set for a draft
        bool saved = false;      // a line of a conversation saved earlier

        bool operator==(const Entry &) const = default;
    };

    TranslationQueue() = default;
    TranslationQueue(const TranslationQueue &) = delete;
    TranslationQueue &operator=(const TranslationQueue &) = delete;

    void pushFinal(const QString &text, const QUuid &id);
    // A line of a conversation saved earlier: taken when nothing else waits.
    void pushSaved(const QString &text, const QUuid &id);
    // Answers the identifier of the queued draft it replaced.
    std::optional<QUuid> pushDraft(int slot, const QString &text, const QUuid &id);
    // Returns an entry that was taken but not sent to the front of its kind (a draft only when
    // its slot has no newer one).
    void putBack(const Entry &entry);
    // Takes the slot's queued draft out; answers its identifier.
    std::optional<QUuid> withdrawDraft(int slot);
    // Takes every queued draft out; answers their identifiers.
    QList<QUuid> dropDrafts();

    qsizetype finalCount() const { return qsizetype(m_finals.size()); }
    qsizetype draftCount() const { return qsizetype(m_drafts.size()); }
    qsizetype savedCount() const { return qsizetype(m_saved.size()); }
    // Everything queued, finished lines first.
    QList<Entry> entries() const;

    // Waits for the next entry. Gives nothing when `interrupt` woke the reader first.
    QCoro::Task<std::optional<Entry>> next();
    void interrupt();

private:
    struct Awaiter {
        TranslationQueue *queue;
        bool await_ready() const noexcept
        {
            return !queue->m_finals.empty() || !queue->m_drafts.empty() || !queue->m_saved.empty();
        }
        void await_suspend(std::coroutine_handle<> handle) noexcept { queue->m_waiter = handle; }
        void await_resume() const noexcept {}
    };

    void wake();

    std::deque<Entry> m_finals;
    // Oldest slot first; one entry per slot.
    std::deque<Entry> m_drafts;
    std::deque<Entry> m_saved;
    std::coroutine_handle<> m_waiter;
};
