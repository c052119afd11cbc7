/*
 * Draws a fixed-size row of rounded segments coloured by LevelScale at the level m_shown reports,
 * so the lit edge trails the level that was set. setLevelDB decides whether a change needs an
 * animated repaint, and paintEvent asks color for each segment in turn.
 */
#include "UI/Main/LevelMeter.h"

#include "UI/Main/LevelScale.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int segmentWidth = 3;
constexpr int segmentHeight = 12;
constexpr int spacing = 2;
} // namespace

LevelMeter::LevelMeter(float levelDB, int segments, QWidget *parent)
    : QWidget(parent)
    , m_levelDB(levelDB)
    , m_segments(std::max(0, segments))
    , m_shown(this, 0.08, Transition::Curve::linear, levelDB)
{
    setFixedSize(LevelMeter::sizeHint()); // no subclass exists yet while this one is built
    setAccessibleName(QStringLiteral("音量"));
}

void LevelMeter::setLevelDB(float levelDB)
{
    // Read before m_levelDB changes, because the comparison is against what is on screen, which
    // may still be mid-transition.
    const float shown = float(m_shown.value());
    m_levelDB = levelDB;
    // Only a change of the lit segments moves; the rest is not drawn again.
    if (LevelScale::litCount(levelDB, m_segments) == LevelScale::litCount(shown, m_segments)) {
        // Same lit count: the shown value jumps there without a transition or a repaint.
        m_shown.setValue(levelDB);
        return;
    }
    m_shown.setTarget(levelDB);
    update();
}

QSize LevelMeter::sizeHint() const
{
    // Ten segments give 10 × 3 + 9 × 2 = 48 wide; with none, the −2 is clamped to 0.
    return {std::max(0, m_segments * segmentWidth + (m_segments - 1) * spacing), segmentHeight};
}

QColor LevelMeter::color(int index) const
{
    switch (LevelScale::segment(index, float(m_shown.value()), m_segments)) {
    case LevelScale::Segment::green: return QColor(0x34, 0xC7, 0x59);
    case LevelScale::Segment::yellow: return QColor(0xFF, 0xCC, 0x00);
    case LevelScale::Segment::red: return QColor(0xFF, 0x3B, 0x30);
    case LevelScale::Segment::unlit: break;
    }
    QColor grey(0x8E, 0x8E, 0x93);
    grey.setAlphaF(0.25);
    return grey;
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_segments; ++i) {
        painter.setBrush(color(i));
        painter.drawRoundedRect(QRectF(i * (segmentWidth + spacing), 0, segmentWidth, segmentHeight), 1, 1);
    }
}
