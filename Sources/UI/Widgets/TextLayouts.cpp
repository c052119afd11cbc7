#include "UI/Widgets/TextLayouts.h"

namespace {

// Enough for the rows in view many times over; past it, start afresh.
constexpr qsizetype kept = 400;

void layOut(QTextLayout &layout, const QString &text, const QFont &font, qreal width)
{
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(plain);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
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
    const QString key = QString::number(slot) + QLatin1Char('/') + QString::number(width) + QLatin1Char('/') + text;
    if (const auto cached = m_layouts.constFind(key); cached != m_layouts.cend())
        return **cached;
    if (m_layouts.size() >= kept)
        m_layouts.clear();
    auto layout = std::make_shared<QTextLayout>();
    layOut(*layout, text, font, width);
    m_layouts.insert(key, layout);
    return *layout;
}

TextLayouts::Measured TextLayouts::measured(const QTextLayout &layout)
{
    if (layout.lineCount() == 0)
        return {};
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return {last.y() + last.height(), last.naturalTextWidth(), last.y() + last.ascent()};
}
