/*
 * Draws one token of a review line as a flat button sized to its text, with a tinted rounded patch
 * behind it while saved. Only word tokens get the hand cursor, the help text and the dimming while
 * pressed, so punctuation stays inert.
 */
#include "UI/History/ReviewWordButton.h"

#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont wordFont()
{
    return Typography::font(15, Typography::Design::serif);
}

} // namespace

ReviewWordButton::ReviewWordButton(const QString &token, bool word, QWidget *parent)
    : QAbstractButton(parent), m_word(word)
{
    setText(token);
    setFont(wordFont());
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (word)
        setCursor(Qt::PointingHandCursor);
    setAccessibleName(token);
    const QFontMetrics metrics(font());
    // The extra 2 pixels pair with the 1-pixel inset on each side in paintEvent, so the text sits
    // inside the patch without being clipped.
    m_size = QSize(metrics.horizontalAdvance(token) + 2, metrics.height());
    if (word)
        setToolTip(QStringLiteral("收进生词本"));
}

void ReviewWordButton::setSaved(bool saved)
{
    // An unchanged state returns early, skipping both the help-text reset and the repaint.
    if (saved == m_saved)
        return;
    m_saved = saved;
    if (m_word)
        setToolTip(saved ? QStringLiteral("移出生词本") : QStringLiteral("收进生词本"));
    update();
}

void ReviewWordButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_saved) {
        QColor soft = Palette::color(Palette::Role::accentSoft);
        soft.setAlphaF(soft.alphaF() * 0.7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(soft);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
    // A non-word token never dims while pressed, so a click on punctuation shows no response.
    painter.setOpacity(isDown() && m_word ? 0.6 : 1.0);
    painter.setPen(Palette::color(m_saved ? Palette::Role::accent : Palette::Role::ink));
    painter.setFont(font());
    painter.drawText(rect().adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
