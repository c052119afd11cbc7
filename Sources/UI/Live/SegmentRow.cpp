/*
 * Turns a Segment into a widget row: a tag chip, an English label, a Chinese label and, while
 * content.thinking is set, a ThinkingDots widget, all stacked in one vertical layout. The
 * constructor and setSegment both go through LiveRows::segmentContent and display(). setSegment
 * redraws only when the content differs from m_content. display() and setTextScale both end in
 * applyFonts, which reads m_content and m_scale.
 */
#include "UI/Live/SegmentRow.h"

#include "UI/Live/ThinkingDots.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/PaletteLabel.h"

#include <QVBoxLayout>

using Typography::Design;
using Typography::Style;

SegmentRow::SegmentRow(const Segment &segment, double textScale, QWidget *parent)
    : QWidget(parent), m_id(segment.id), m_scale(textScale)
{
    setObjectName(QStringLiteral("segmentRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    m_tag = new Chip(QString(), this);
    m_tag->setObjectName(QStringLiteral("channelTag"));
    m_english = new PaletteLabel(QFont(), Palette::Role::muted, 1.0, this);
    m_english->setObjectName(QStringLiteral("english"));
    m_english->makeTranscriptText();
    m_chinese = new PaletteLabel(QFont(), Palette::Role::ink, 1.0, this);
    m_chinese->setObjectName(QStringLiteral("chinese"));
    m_chinese->makeTranscriptText();
    layout->addWidget(m_tag, 0, Qt::AlignLeft);
    layout->addWidget(m_english);
    layout->addWidget(m_chinese);
    // The tag and the Chinese start hidden; display() shows each one only when the content carries
    // it.
    m_tag->hide();
    m_chinese->hide();
    display(LiveRows::segmentContent(segment));
}

void SegmentRow::setSegment(const Segment &segment)
{
    LiveRows::SegmentContent content = LiveRows::segmentContent(segment);
    if (content != m_content)
        display(content);
}

void SegmentRow::setTextScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    applyFonts();
}

void SegmentRow::display(const LiveRows::SegmentContent &content)
{
    m_tag->setText(content.tag.value_or(QString()));
    m_tag->setVisible(content.tag.has_value());
    m_english->setText(content.english);
    m_english->setRole(content.spokenChinese ? Palette::Role::ink : Palette::Role::muted);
    m_chinese->setText(content.chinese.value_or(QString()));
    m_chinese->setVisible(content.chinese.has_value());
    // The dots are created at most once and added after the Chinese label, so they sit last.
    // Deleting the widget also takes it out of the layout.
    if (content.thinking && !m_dots) {
        m_dots = new ThinkingDots(this);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_dots, 0, Qt::AlignLeft);
    } else if (!content.thinking && m_dots) {
        delete m_dots;
        m_dots = nullptr;
    }
    // This must be stored before applyFonts, which chooses the English font from
    // m_content.spokenChinese.
    m_content = content;
    applyFonts();
}

void SegmentRow::applyFonts()
{
    const QFont large = Typography::font(Typography::pixelSize(Style::title3) * m_scale, Design::plain, QFont::Medium);
    // A line spoken in Chinese gets the same large title3 font as the translation, so it shows
    // large on its own. Otherwise the English gets the scaled serif callout.
    m_english->setFont(m_content.spokenChinese ? large : Typography::font(Style::callout, Design::serif, m_scale));
    m_chinese->setFont(large);
}
