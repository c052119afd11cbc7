/*
 * Holds three deques (finished lines, at most one draft per slot, and saved lines) and at most one
 * suspended reader. Each push, and each putBack that queues its entry, resumes that reader through
 * wake. The reader suspends only while all three deques are empty. Once resumed, it takes from
 * finals, then drafts, then saved. interrupt resumes the reader even with nothing queued, so next
 * gives nullopt.
 */
#include "Translate/TranslationQueue.h"

#include <algorithm>
#include <utility>

void TranslationQueue::pushFinal(const QString &text, const QUuid &id)
{
    m_finals.push_back({text, id, std::nullopt});
    wake();
}

void TranslationQueue::pushSaved(const QString &text, const QUuid &id)
{
    m_saved.push_back({text, id, std::nullopt, true});
    wake();
}

std::optional<QUuid> TranslationQueue::pushDraft(int slot, const QString &text, const QUuid &id)
{
    // The slot's old draft is removed first, which keeps one draft per slot. The new draft goes to
    // the back, so the slot loses its old place in the order.
    std::optional<QUuid> replaced = withdrawDraft(slot);
    m_drafts.push_back({text, id, slot});
    wake();
    return replaced;
}

void TranslationQueue::putBack(const Entry &entry)
{
    // A draft comes back only while its slot is empty. Otherwise a newer draft already waits, the
    // taken one is dropped, and the reader is not woken.
    if (entry.saved)
        m_saved.push_front(entry);
    else if (!entry.slot)
        m_finals.push_front(entry);
    else if (std::none_of(m_drafts.begin(), m_drafts.end(), [&entry](const Entry &e) { return e.slot == entry.slot; }))
        m_drafts.push_front(entry);
    else
        return;
    wake();
}

std::optional<QUuid> TranslationQueue::withdrawDraft(int slot)
{
    const auto found =
        std::find_if(m_drafts.begin(), m_drafts.end(), [slot](const Entry &e) { return e.slot == slot; });
    if (found == m_drafts.end())
        return std::nullopt;
    const QUuid id = found->id;
    m_drafts.erase(found);
    return id;
}

QList<QUuid> TranslationQueue::dropDrafts()
{
    QList<QUuid> ids;
    for (const Entry &entry : m_drafts)
        ids << entry.id;
    m_drafts.clear();
    return ids;
}

QList<TranslationQueue::Entry> TranslationQueue::entries() const
{
    QList<Entry> all(m_finals.begin(), m_finals.end());
    all.append(QList<Entry>(m_drafts.begin(), m_drafts.end()));
    all.append(QList<Entry>(m_saved.begin(), m_saved.end()));
    return all;
}

QCoro::Task<std::optional<TranslationQueue::Entry>> TranslationQueue::next()
{
    Awaiter arrival{this};
    co_await arrival;
    // After an interrupt with nothing queued, every deque is empty, so `from` is the empty saved
    // deque and nullopt is returned.
    std::deque<Entry> &from = !m_finals.empty() ? m_finals : !m_drafts.empty() ? m_drafts : m_saved;
    if (from.empty())
        co_return std::nullopt;
    Entry entry = std::move(from.front());
    from.pop_front();
    co_return entry;
}

void TranslationQueue::interrupt()
{
    wake();
}

void TranslationQueue::wake()
{
    // The handle is cleared before resuming. A reader that calls next again during the resume can
    // then store its new handle without it being wiped. With no waiter, nothing happens: the entry
    // stays queued and await_ready finds it on the next call.
    if (auto waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}
