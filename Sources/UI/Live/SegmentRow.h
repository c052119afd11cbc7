#pragma once

#include "Model/Segment.h"
#include "UI/Live/LiveRows.h"

#include <QWidget>

class Chip;
class PaletteLabel;
class ThinkingDots;

// One final line of the live list: the channel tag, the English in the serif
// design and the Chinese under it, or the thinking dots while the translation
// is outstanding. A line spoken in Chinese shows its text alone, large.
class SegmentRow : public QWidget {
    Q_OBJECT

public:
    SegmentRow(const Segment &segment, double textScale, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    const LiveRows::SegmentContent &content() const { return m_content; }
    // Shows `segment` when it differs from what the row shows.
    void setSegment(const Segment &segment);
    void setTextScale(double scale);

    Chip *tag() const { return m_tag; }
    PaletteLabel *english() const { return m_english; }
    PaletteLabel *chinese() const { return m_chinese; }
    ThinkingDots *dots() const { return m_dots; }

private:
    void display(const LiveRows::SegmentContent &content);
    void applyFonts();

    QUuid m_id;
    LiveRows::SegmentContent m_content;
    double m_scale;
    Chip *m_tag;
    PaletteLabel *m_english;
    PaletteLabel *m_chinese;
    ThinkingDots *m_dots = nullptr;
};
