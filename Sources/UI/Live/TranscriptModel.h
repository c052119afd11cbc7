#pragma once

#include "UI/Live/LiveRows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QUuid>

// The live list's rows: every final line, then each channel's partial row. It
// keeps what the rows show (not the segments), so a change touches only the rows
// it alters: an appended line inserts one row, a translation changes one.
class TranscriptModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    // The display role is the row's text as copied: the line, then its
    // translation or draft under it.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    qsizetype finalCount() const { return m_finals.size(); }
    bool isFinal(int row) const { return row < m_finals.size(); }
    const LiveRows::SegmentContent &finalRow(int row) const { return m_finals[row]; }
    const LiveRows::VolatileEntry &partialRow(int row) const { return m_partials[row - m_finals.size()]; }
    // The row draws a moving dot: thinking dots or a partial row's pulse.
    bool animates(int row) const;
    bool anyAnimates() const;

    // How far the row's translation has faded in (0.25 s, ease-out, from its arrival): 1 for a
    // row without a fading translation.
    qreal chineseOpacity(int row) const;
    // Forgets the fades that are done; true while some still run.
    bool pruneFades();
    QList<int> fadingRows() const { return m_fades.keys(); }

    void setSegments(const QList<Segment> &segments);
    void setPartials(const QList<LiveRows::VolatileEntry> &partials);
    // The lines whose translation failed the last time it was tried.
    void setTranslationFailures(const QSet<QUuid> &failures);

private:
    // The lines the rows were made from; their strings share the store's, so an
    // unchanged line is recognised without comparing text.
    QList<Segment> m_lines;
    QList<LiveRows::SegmentContent> m_finals;
    QList<LiveRows::VolatileEntry> m_partials;
    QSet<QUuid> m_failures;
    // Row → the frame clock's time its translation arrived, while it fades in.
    QHash<int, double> m_fades;
};
