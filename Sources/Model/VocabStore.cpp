/*
 * Keeps the vocabulary book in memory and mirrors it to a JSON file. The constructor loads the
 * file. `toggle` and `remove` edit the list and then rewrite the whole file through `persist`,
 * while `setItems` replaces the list without writing. Entries are matched by key, which is the
 * word stripped of leading and trailing punctuation code points and then lower-cased, so "Word,"
 * and "word" share one entry. A failed write leaves `m_unsaved` set and emits `saveFailed`, and
 * `retryUnsaved` writes again only in that case.
 */
#include "Model/VocabStore.h"

#include "Model/JsonFile.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/PrivateStore.h"
#include "Platform/Core/RealClock.h"

#include <QFileInfo>
#include <QStringView>

namespace {

// Code points, so punctuation outside the Basic Multilingual Plane is trimmed as well.
char32_t codePointAt(QStringView text, qsizetype index)
{
    // A high surrogate followed by a low one becomes one code point. A lone surrogate, or a high
    // one at the last index, comes back as its own 16-bit unit, so `trimmedWord` advances past it
    // by one.
    return QChar::isHighSurrogate(text[index].unicode()) && index + 1 < text.size()
                   && QChar::isLowSurrogate(text[index + 1].unicode())
               ? QChar::surrogateToUcs4(text[index], text[index + 1])
               : text[index].unicode();
}

} // namespace

VocabStore::VocabStore(QObject *parent) : VocabStore(RealClock::shared(), parent)
{
}

VocabStore::VocabStore(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_url(DataRoot::path() + QStringLiteral("/vocab.json"))
{
    PrivateStore::makeDirectory(QFileInfo(m_url).absolutePath());
    // When loading yields nothing, `m_items` stays empty and nothing is written.
    if (auto loaded = JsonFile::loadArray<VocabItem>(m_url, QStringLiteral("词汇本"), m_clock.currentDate()))
        m_items = std::move(*loaded);
}

void VocabStore::setItems(QList<VocabItem> items)
{
    m_items = std::move(items);
    emit itemsChanged();
}

QString VocabStore::trimmedWord(const QString &word)
{
    const QStringView text(word);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const char32_t c = codePointAt(text, begin);
        if (!QChar::isPunct(c))
            break;
        // A punctuation character outside the Basic Multilingual Plane is stepped over as two
        // UTF-16 units, so a surrogate pair is never split.
        begin += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    while (end > begin) {
        // A pair is taken only when both halves lie at or after `begin`, so the backward scan
        // never reaches what the forward scan kept. For example, "¡hola!" trims to "hola", while
        // "it's" keeps its inner apostrophe.
        const bool pair = end - 2 >= begin && QChar::isLowSurrogate(text[end - 1].unicode())
                          && QChar::isHighSurrogate(text[end - 2].unicode());
        const qsizetype start = pair ? end - 2 : end - 1;
        if (!QChar::isPunct(codePointAt(text, start)))
            break;
        end = start;
    }
    return text.mid(begin, end - begin).toString();
}

QString VocabStore::key(const QString &word)
{
    return trimmedWord(word).toLower();
}

bool VocabStore::contains(const QString &word) const
{
    // This is a linear scan that recomputes each entry's key: the stored word is trimmed but keeps
    // its case, so it is lowered again here.
    const QString wanted = key(word);
    for (const VocabItem &item : m_items) {
        if (key(item.word) == wanted)
            return true;
    }
    return false;
}

void VocabStore::toggle(const QString &word, const QString &sentenceEN, const std::optional<QString> &sentenceZH,
                        const QString &recordTitle)
{
    const QString wanted = key(word);
    // A word that trims to nothing, such as "..." or "", has no key and is never stored.
    if (wanted.isEmpty())
        return;

    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // A match is removed rather than duplicated, so calling toggle with "Word," and then
        // "word" leaves the book as it was.
        if (key(m_items.at(i).word) == wanted) {
            m_items.removeAt(i);
            emit itemsChanged();
            persist();
            return;
        }
    }

    VocabItem item;
    // The stored word keeps its case but loses the surrounding punctuation; `prepend` keeps the
    // newest entry first.
    item.word = trimmedWord(word);
    item.sentenceEN = sentenceEN;
    item.sentenceZH = sentenceZH;
    item.recordTitle = recordTitle;
    item.date = m_clock.currentDate();
    m_items.prepend(std::move(item));
    emit itemsChanged();
    persist();
}

void VocabStore::remove(const QUuid &id)
{
    if (m_items.removeIf([&](const VocabItem &item) { return item.id == id; }) > 0)
        emit itemsChanged();
    persist();
}

bool VocabStore::persist()
{
    // The whole book each time, so the next save also retries one that failed.
    m_unsaved = !JsonFile::saveArray(m_url, m_items, QStringLiteral("词汇本"));
    if (m_unsaved)
        emit saveFailed();
    return !m_unsaved;
}

bool VocabStore::retryUnsaved()
{
    // When nothing is unsaved this returns true without touching the file.
    return !m_unsaved || persist();
}
