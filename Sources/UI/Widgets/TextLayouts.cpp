#include "UI/Widgets/TextLayouts.h"

namespace {

// Enough for the rows in view many times over; past it, the set turns over. Two sets at most
// are held, their glyphs with them.
constexpr qsizetype kept = 200;

void layOut(QTextLayout &layout, const QString &text, const QFont &font, qreal width)
{
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(plain);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Without it the layout drops its glyphs at the end and shapes the text again on every draw.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

} // namespace

const QTextLayout &TextLayouts::laidOut(int slot, const QFont &font, const QString &text, qreal width) const
{
    Key key{slot, width, text};
    if (const auto recent = m_recent.constFind(key); recent != m_recent.cend())
        return **recent;
    std::shared_ptr<QTextLayout> layout = m_older.take(key);
    if (!layout) {
        layout = std::make_shared<QTextLayout>();
        layOut(*layout, text, font, width);
        ++m_made;
    }
    if (m_recent.size() >= kept)
        m_older = std::exchange(m_recent, {});
    const QTextLayout &result = *layout;
    m_recent.insert(key, layout);
    return result;
}

void TextLayouts::clear()
{
    m_recent.clear();
    m_older.clear();
}

TextLayouts::Measured TextLayouts::measured(const QTextLayout &layout)
{
    if (layout.lineCount() == 0)
        return {};
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return {last.y() + last.height(), last.naturalTextWidth(), last.y() + last.ascent()};
}
