#include "UI/Overlay/OverlayContent.h"

#include <algorithm>
#include <cmath>

OverlayContent::Lines OverlayContent::lines(const QList<Segment> &segments, const QString &volatileLine,
                                            const QString &draftLine, SessionState state)
{
    Lines result;
    if (segments.size() >= 2) {
        const Segment &previous = segments[segments.size() - 2];
        result.previous = previous.chinese.value_or(previous.english);
    }
    if (!segments.isEmpty()) {
        const Segment &latest = segments.last();
        result.latestChinese = latest.chinese.value_or(QStringLiteral("…"));
        result.latestEnglish = latest.english;
    }
    if (!draftLine.isEmpty()) {
        result.liveKind = LiveKind::draft;
        result.live = QStringLiteral("≈ ") + draftLine;
    } else if (!volatileLine.isEmpty()) {
        result.liveKind = LiveKind::partial;
        result.live = volatileLine;
    }
    if (segments.isEmpty() && volatileLine.isEmpty())
        result.hint = stateHint(state);
    return result;
}

QString OverlayContent::stateHint(SessionState state)
{
    switch (state) {
    case SessionState::idle: return QStringLiteral("未开始 · 按 Super+Alt+L 或回主窗口点开始");
    case SessionState::preparing: return QStringLiteral("正在准备…");
    case SessionState::listening: return QStringLiteral("听着呢——出声就有字幕");
    case SessionState::paused: return QStringLiteral("已暂停 · Super+Alt+L 继续");
    }
    return {};
}

QStringList OverlayContent::hoverButtons(SessionState state)
{
    QStringList symbols;
    if (state == SessionState::listening)
        symbols << QStringLiteral("pause.fill");
    if (state == SessionState::paused)
        symbols << QStringLiteral("play.fill");
    if (state == SessionState::listening || state == SessionState::paused)
        symbols << QStringLiteral("stop.fill");
    symbols << QStringLiteral("macwindow") << QStringLiteral("xmark");
    return symbols;
}

int OverlayContent::lineHeight(int pixelSize)
{
    return int(std::ceil(pixelSize * 1.25));
}

int OverlayContent::restingHeight(double fontScale)
{
    // 4 around the dark strip, 12 inside it, 5 between the lines.
    int height = 2 * (4 + 12) + 3 * 5;
    for (double size : {15.0, 24.0, 13.0, 17.0})
        height += lineHeight(int(std::lround(size * fontScale)));
    return std::max(int(panelSize.height()), height);
}

QRect OverlayContent::panelFrame(const std::optional<QRect> &available, int height)
{
    const QRect area = available.value_or(QRect(0, 0, 1440, 900));
    const int x = area.x() + area.width() / 2 - panelSize.width() / 2;
    const int y = area.y() + area.height() - 72 - height;
    return {x, y, panelSize.width(), height};
}
