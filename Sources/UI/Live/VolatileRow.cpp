/*
 * Builds one channel's unfinished line as a widget: a row with the tag, the partial text at 0.65
 * opacity and a pulsing dot, and the draft caption in its own label beneath. The constructor
 * builds the labels, then calls applyFonts() and setEntry(). After that, setEntry() refreshes the
 * texts and which labels are shown, and setTextScale() changes only the partial text's font. The
 * tag and draft use fixed sizes, so they do not follow the scale.
 */
#include "UI/Live/VolatileRow.h"

#include "UI/Live/PulseDot.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/PaletteLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Typography::Design;
using Typography::Style;

VolatileRow::VolatileRow(const LiveRows::VolatileEntry &entry, double textScale, QWidget *parent)
    : QWidget(parent), m_scale(textScale)
{
    setObjectName(QStringLiteral("volatileRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    m_tag = new PaletteLabel(Typography::font(10, Design::rounded, QFont::Medium), Palette::Role::muted, 1.0, this);
    m_tag->setObjectName(QStringLiteral("channelTag"));
    // The default font here is replaced by applyFonts() before the constructor returns.
    m_text = new PaletteLabel(QFont(), Palette::Role::ink, 0.65, this);
    m_text->setObjectName(QStringLiteral("partialText"));
    m_text->makeTranscriptText();
    m_dot = new PulseDot(this);
    line->addWidget(m_tag, 0, Qt::AlignBottom);
    line->addWidget(m_text, 1);
    line->addWidget(m_dot, 0, Qt::AlignBottom);
    m_draft = new PaletteLabel(Typography::font(16, Design::plain, QFont::Medium), Palette::Role::ink, 0.55, this);
    m_draft->setObjectName(QStringLiteral("draft"));
    m_draft->makeTranscriptText();
    layout->addLayout(line);
    layout->addWidget(m_draft);
    // The partial text takes only the width it needs, so the dot follows it.
    m_text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    // This trailing spacer takes the width the size-limited text leaves over, so the dot sits
    // right after the text and not at the far edge.
    line->addStretch(0);
    applyFonts();
    setEntry(entry);
}

void VolatileRow::setEntry(const LiveRows::VolatileEntry &entry)
{
    m_entry = entry;
    // With no tag the label is hidden, and a hidden widget takes no room in the layout, so the
    // text starts at the left edge.
    m_tag->setText(entry.tag.value_or(QString()));
    m_tag->setVisible(entry.tag.has_value());
    m_text->setText(entry.text);
    // The draft label shows only when draftCaption() returns a caption for the entry's draft.
    const std::optional<QString> caption = LiveRows::draftCaption(entry.draft);
    m_draft->setText(caption.value_or(QString()));
    m_draft->setVisible(caption.has_value());
}

void VolatileRow::setTextScale(double scale)
{
    // An unchanged scale skips rebuilding and resetting the font.
    if (scale == m_scale)
        return;
    m_scale = scale;
    applyFonts();
}

void VolatileRow::applyFonts()
{
    m_text->setFont(Typography::font(Style::callout, Design::serif, m_scale));
}
