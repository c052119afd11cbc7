/*
 * Pure decisions for the live transcript list. They map the font-scale setting to a size step and
 * back, decide what a final row and the partial rows show and when the placeholder stands in,
 * judge whether the view is scrolled to the bottom, and give the opacities for the pulse and
 * thinking dots.
 */
#include "UI/Live/LiveRows.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

LiveRows::DynamicTypeSize LiveRows::fontSize(double scale)
{
    // The bounds are half-open: 1.05 gives large and 1.2 gives xLarge. Anything below 0.9,
    // including zero or a negative value, gives small; anything from 1.5 up gives xxxLarge.
    if (scale < 0.9)
        return DynamicTypeSize::small;
    if (scale < 1.05)
        return DynamicTypeSize::medium;
    if (scale < 1.2)
        return DynamicTypeSize::large;
    if (scale < 1.35)
        return DynamicTypeSize::xLarge;
    if (scale < 1.5)
        return DynamicTypeSize::xxLarge;
    return DynamicTypeSize::xxxLarge;
}

double LiveRows::textScale(DynamicTypeSize size)
{
    // Body text at these steps is 15, 16, 17, 19, 21 and 23 points.
    switch (size) {
    case DynamicTypeSize::small: return 15.0 / 16.0;
    case DynamicTypeSize::medium: return 1.0;
    case DynamicTypeSize::large: return 17.0 / 16.0;
    case DynamicTypeSize::xLarge: return 19.0 / 16.0;
    case DynamicTypeSize::xxLarge: return 21.0 / 16.0;
    case DynamicTypeSize::xxxLarge: return 23.0 / 16.0;
    }
    // Reached only for a value outside the enum.
    return 1.0;
}

QString LiveRows::translationFailedNote()
{
    return QStringLiteral("⚠️ 这句暂时没译成，会自动重试");
}

LiveRows::SegmentContent LiveRows::segmentContent(const Segment &segment, bool translationFailed)
{
    SegmentContent content;
    if (segment.origin)
        content.tag = rawValue(*segment.origin);
    content.english = segment.english;
    // Only the exact code "zh" counts as spoken Chinese. Such a line keeps chinese empty, and both
    // its flags stay false.
    content.spokenChinese = segment.language == QStringLiteral("zh");
    if (!content.spokenChinese) {
        content.chinese = segment.chinese;
        // A failure shows only while no translation exists, so thinking and translationFailed are
        // never both true, and a translated line has neither.
        content.translationFailed = translationFailed && !segment.chinese.has_value();
        content.thinking = !segment.chinese.has_value() && !content.translationFailed;
    }
    return content;
}

QList<LiveRows::VolatileEntry> LiveRows::volatileEntries(const ChannelTexts &volatiles, const ChannelTexts &drafts,
                                                         AudioSource source)
{
    QList<VolatileEntry> entries;
    for (auto it = volatiles.cbegin(); it != volatiles.cend(); ++it) {
        // A channel whose partial text is empty gets no row.
        if (it.value().isEmpty())
            continue;
        VolatileEntry entry;
        entry.channel = it.key();
        entry.text = it.value();
        if (source == AudioSource::both)
            entry.tag = rawValue(it.key());
        // A missing draft stays nullopt, while an empty draft is kept as is; draftCaption drops it
        // later.
        if (drafts.contains(it.key()))
            entry.draft = drafts.value(it.key());
        entries << entry;
    }
    // Sorting by raw value makes the order independent of the map's iteration order.
    std::sort(entries.begin(), entries.end(),
              [](const VolatileEntry &a, const VolatileEntry &b) { return rawValue(a.channel) < rawValue(b.channel); });
    return entries;
}

std::optional<QString> LiveRows::draftCaption(const std::optional<QString> &draft)
{
    if (!draft || draft->isEmpty())
        return std::nullopt;
    return QStringLiteral("≈ ") + *draft;
}

bool LiveRows::showsPlaceholder(qsizetype segmentCount, const QString &volatileLine)
{
    return segmentCount == 0 && volatileLine.isEmpty();
}

bool LiveRows::atBottom(double contentHeight, double offsetY, double containerHeight)
{
    // Example: content 1000, offset 600 and container 360 leave 40 pixels, which is under 44, so
    // the view counts as at the bottom. Content shorter than the container gives a negative gap,
    // which also counts.
    return contentHeight - (offsetY + containerHeight) < followDistance;
}

double LiveRows::pulseOpacity(double t)
{
    // A sine with a 1.4-second period is shifted into 0 to 1, so the opacity swings between 0.4
    // and 0.9.
    return 0.4 + 0.5 * (std::sin(2 * M_PI * t / 1.4) + 1) / 2;
}

double LiveRows::thinkingDotOpacity(double t, int index)
{
    // The period is 0.9 seconds and the range 0.25 to 0.9. Each dot lags the one before it by 0.25
    // seconds, so dot 2 peaks 0.5 seconds after dot 0.
    return 0.25 + 0.65 * (std::sin(2 * M_PI * (t - 0.25 * index) / 0.9) + 1) / 2;
}
