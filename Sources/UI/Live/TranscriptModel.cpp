/*
 * Keeps the live list's rows as display content, not segments: m_finals, made from the segments in
 * m_lines, followed by m_partials. Row r is final while r < m_finals.size(), and otherwise maps to
 * m_partials[r - finalCount]. setSegments, setPartials and setTranslationFailures compare the new
 * data with what is kept and emit only the matching insert, remove or dataChanged signals. m_fades
 * records when a final row's translation appeared so chineseOpacity can ease it in. pruneFades
 * drops finished fades and reports whether any still run.
 */
#include "UI/Live/TranscriptModel.h"

#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/Transition.h"

#include <algorithm>

namespace {

constexpr double translationFade = 0.25;

// Compares the shared buffer and the length, not the characters. Equal text in separate buffers
// reads as different, which only leads setSegments to rebuild and compare the content.
bool sameText(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent values match; an absent and a present one never do.
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

// The fields a row shows, by identity: true means unchanged for certain.
bool sameLine(const Segment &a, const Segment &b)
{
    return sameText(a.english, b.english) && sameText(a.chinese, b.chinese) && a.origin == b.origin
           && a.language == b.language;
}

} // namespace

int TranscriptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_finals.size() + m_partials.size());
}

QVariant TranscriptModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end, including any invalid index, give an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // A screen reader hears the channel's tag (我 / 电脑) as a saved line's: its description.
    if (role == Qt::AccessibleDescriptionRole) {
        const std::optional<QString> &tag =
            isFinal(index.row()) ? finalRow(index.row()).tag : partialRow(index.row()).tag;
        return tag.value_or(QString());
    }
    if (role != Qt::DisplayRole)
        return {};
    if (isFinal(index.row())) {
        const LiveRows::SegmentContent &row = finalRow(index.row());
        // The copied form puts the translation under the line: "Hello" with "你好" gives
        // "Hello\n你好".
        return row.chinese ? row.english + QLatin1Char('\n') + *row.chinese : row.english;
    }
    const LiveRows::VolatileEntry &row = partialRow(index.row());
    const std::optional<QString> caption = LiveRows::draftCaption(row.draft);
    return caption ? row.text + QLatin1Char('\n') + *caption : row.text;
}

bool TranscriptModel::animates(int row) const
{
    // Every partial row animates, for its pulse dot; a final row animates only while thinking.
    return !isFinal(row) || m_finals[row].thinking;
}

bool TranscriptModel::anyAnimates() const
{
    return !m_partials.isEmpty()
           || std::any_of(m_finals.cbegin(), m_finals.cend(), [](const auto &row) { return row.thinking; });
}

qreal TranscriptModel::chineseOpacity(int row) const
{
    const auto found = m_fades.constFind(row);
    if (found == m_fades.cend())
        return 1.0;
    // Progress is the time since arrival over 0.25 s: 0.1 s after arrival gives 0.4 before the
    // ease-out curve is applied.
    return Transition::eased(Transition::Curve::easeOut, (FrameTicker::shared().now() - *found) / translationFade);
}

bool TranscriptModel::pruneFades()
{
    const double now = FrameTicker::shared().now();
    // A fade that started 0.25 s ago or longer is finished and is forgotten.
    m_fades.removeIf([now](const auto &fade) { return now - fade.value() >= translationFade; });
    return !m_fades.isEmpty();
}

void TranscriptModel::setSegments(const QList<Segment> &segments)
{
    // Rows are kept while their line stays in its place: appending adds rows, a
    // translation changes one; anything else (a new conversation) drops the rows
    // from the first difference.
    qsizetype kept = 0;
    // Counts the leading rows whose ids match place by place. Old A,B,C and new A,B,D,E give kept
    // = 2: C's row is removed, then D and E are inserted.
    while (kept < m_lines.size() && kept < segments.size() && m_lines[kept].id == segments[kept].id)
        ++kept;
    if (kept < m_lines.size()) {
        beginRemoveRows({}, int(kept), int(m_lines.size() - 1));
        // Fades of the removed rows are dropped so that a row later inserted at the same index
        // does not inherit one.
        m_fades.removeIf([kept](const auto &fade) { return fade.key() >= kept; });
        m_lines.resize(kept);
        m_finals.resize(kept);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < kept; ++i) {
        // The line is identical by identity, so its row's content cannot have changed.
        if (sameLine(m_lines[i], segments[i]))
            continue;
        m_lines[i] = segments[i];
        LiveRows::SegmentContent content = LiveRows::segmentContent(segments[i], m_failures.contains(segments[i].id));
        if (content != m_finals[i]) {
            // A translation arriving fades in.
            if (content.chinese && !m_finals[i].chinese && FrameTicker::shared().motion())
                m_fades.insert(int(i), FrameTicker::shared().now());
            m_finals[i] = std::move(content);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    // Segments beyond the kept prefix become new rows, inserted before the partials.
    if (segments.size() > kept) {
        beginInsertRows({}, int(kept), int(segments.size() - 1));
        for (qsizetype i = kept; i < segments.size(); ++i) {
            m_lines << segments[i];
            m_finals << LiveRows::segmentContent(segments[i], m_failures.contains(segments[i].id));
        }
        endInsertRows();
    }
}

void TranscriptModel::setTranslationFailures(const QSet<QUuid> &failures)
{
    m_failures = failures;
    // Each final row is rebuilt against the new failure set. Only rows whose content actually
    // differs are signalled.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        LiveRows::SegmentContent content = LiveRows::segmentContent(m_lines[i], m_failures.contains(m_lines[i].id));
        if (content != m_finals[i]) {
            m_finals[i] = std::move(content);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

void TranscriptModel::setPartials(const QList<LiveRows::VolatileEntry> &partials)
{
    // Partial rows follow the finals, so every partial model row is offset by the number of
    // finals.
    const int first = int(m_finals.size());
    const qsizetype shared = std::min(m_partials.size(), partials.size());
    // Surplus partials go from the end: with 10 finals, going from 3 partials to 1 removes rows 11
    // to 12.
    if (m_partials.size() > partials.size()) {
        beginRemoveRows({}, int(first + shared), int(first + m_partials.size() - 1));
        m_partials.resize(shared);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < shared; ++i) {
        if (m_partials[i] != partials[i]) {
            m_partials[i] = partials[i];
            emit dataChanged(index(int(first + i)), index(int(first + i)));
        }
    }
    if (partials.size() > shared) {
        beginInsertRows({}, int(first + shared), int(first + partials.size() - 1));
        m_partials.append(partials.mid(shared));
        endInsertRows();
    }
}
