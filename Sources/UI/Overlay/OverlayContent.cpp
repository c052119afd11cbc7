/*
 * Decides the floating strip's content and layout as plain functions, with no widgets. lines picks
 * the previous line, the newest line, the live text and a hint from the segments and the
 * in-progress strings. hoverButtons and buttonName map the session state to the buttons' symbols
 * and their spoken names. panelFrame places the strip on screen, and columnHeights shares the
 * column's height among texts by their priority.
 */
#include "UI/Overlay/OverlayContent.h"

#include <QHash>

#include <algorithm>
#include <cmath>

OverlayContent::Lines OverlayContent::lines(const QList<Segment> &segments, const QString &volatileLine,
                                            const QString &draftLine, SessionState state)
{
    Lines result;
    // A previous line needs at least two segments; with exactly one, only the newest line is
    // filled.
    if (segments.size() >= 2) {
        const Segment &previous = segments[segments.size() - 2];
        result.previous = previous.chinese.value_or(previous.english);
    }
    if (!segments.isEmpty()) {
        const Segment &latest = segments.last();
        result.latestChinese = latest.chinese.value_or(QStringLiteral("…"));
        result.latestEnglish = latest.english;
    }
    // A draft wins over the volatile line when both are non-empty.
    if (!draftLine.isEmpty()) {
        result.liveKind = LiveKind::draft;
        result.live = QStringLiteral("≈ ") + draftLine;
    } else if (!volatileLine.isEmpty()) {
        result.liveKind = LiveKind::partial;
        result.live = volatileLine;
    }
    // The hint needs both no segments and no volatile line, so it still shows alongside a draft
    // when the volatile line is empty.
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
    // This is reached only for a state outside the four cases, and it gives an empty hint.
    return {};
}

QStringList OverlayContent::hoverButtons(SessionState state)
{
    QStringList symbols;
    if (state == SessionState::listening)
        symbols << QStringLiteral("pause.fill");
    if (state == SessionState::paused)
        symbols << QStringLiteral("play.fill");
    // For example, listening gives pause.fill, stop.fill, macwindow, xmark; idle and preparing get
    // only the last two.
    if (state == SessionState::listening || state == SessionState::paused)
        symbols << QStringLiteral("stop.fill");
    symbols << QStringLiteral("macwindow") << QStringLiteral("xmark");
    return symbols;
}

QString OverlayContent::buttonName(const QString &symbol)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("pause.fill"), QStringLiteral("暂停")},
        {QStringLiteral("play.fill"), QStringLiteral("继续")},
        {QStringLiteral("stop.fill"), QStringLiteral("结束")},
        {QStringLiteral("macwindow"), QStringLiteral("打开主窗口")},
        {QStringLiteral("xmark"), QStringLiteral("关闭悬浮字幕条")},
    };
    // A symbol not in the table gets an empty name.
    return names.value(symbol);
}

int OverlayContent::lineHeight(int pixelSize)
{
    // The height is rounded to the nearest pixel: a pixel size of 15 gives 18.
    return int(std::lround(pixelSize * 1.2));
}

QRect OverlayContent::panelFrame(const std::optional<QRect> &available)
{
    // For example, the 1440 × 900 default gives x = 720 − 380 = 340 and y = 900 − 72 − 130 = 698.
    const QRect area = available.value_or(QRect(0, 0, 1440, 900));
    const int x = area.x() + area.width() / 2 - panelSize.width() / 2;
    const int y = area.y() + area.height() - 72 - panelSize.height();
    return {QPoint(x, y), panelSize};
}

QList<int> OverlayContent::columnHeights(const QList<Slot> &texts, int room, int spacing)
{
    QList<int> heights;
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        heights << texts[i].least;
        kept << i;
    }
    // used adds the heights of the kept texts and one spacing between each pair of them.
    const auto used = [&] {
        int total = 0;
        for (qsizetype i : kept)
            total += heights[i];
        return total + spacing * std::max<int>(0, int(kept.size()) - 1);
    };
    // The least kept first: a stable order, so of equal ones the later goes first.
    std::stable_sort(kept.begin(), kept.end(),
                     [&texts](qsizetype a, qsizetype b) { return texts[a].keep > texts[b].keep; });
    // If even a single least height does not fit, every text is dropped and all the heights come
    // out 0.
    while (!kept.isEmpty() && used() > room) {
        heights[kept.last()] = 0;
        kept.removeLast();
    }
    // With nothing kept, left is simply the room, and the max(0, left) below guards against a
    // negative room.
    int left = room - used();
    for (qsizetype i : kept) {
        // For example, room 100, spacing 4, slots {60, 20, keep 2} and {50, 30, keep 1}: used is
        // 54, so left is 46. The first slot grows by 40 to 60, leaving 6; the second grows by 6 to
        // 36.
        const int more = std::clamp(texts[i].wanted - heights[i], 0, std::max(0, left));
        heights[i] += more;
        left -= more;
    }
    return heights;
}
