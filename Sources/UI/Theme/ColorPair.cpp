/*
 * Parses hex colour strings into opaque QColors and picks between a light and a dark colour,
 * either by argument or from the current Appearance::isDark().
 */
#include "UI/Theme/ColorPair.h"

#include "UI/Theme/Appearance.h"

QColor ColorPair::hex(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char('#'))
        ++begin;
    // Runs of '#' are stripped from both ends: "##12ab34#" leaves "12ab34".
    while (end > begin && text[end - 1] == QLatin1Char('#'))
        --end;
    QStringView rest = text.sliced(begin, end - begin);
    // Like a scanner: leading white space is skipped, then hex digits are read while they come.
    while (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.sliced(1);
    // A 0x prefix is skipped only when something alphanumeric follows it, so "0x" alone reads the
    // digit 0 and stops at the x.
    if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && rest.size() > 2
        && QChar(rest[2]).isLetterOrNumber())
        rest = rest.sliced(2);
    quint64 value = 0;
    for (QChar c : rest) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            break;
        // Each digit shifts in from the right, so with more than six digits only the last six
        // count: "1234567" keeps 234567.
        value = (value << 4) | quint64(digit);
    }
    // Byte 2 is red, byte 1 green and byte 0 blue, so 12ab34 gives (18, 171, 52).
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

ColorPair ColorPair::adaptive(QStringView light, QStringView dark)
{
    return {hex(light), hex(dark)};
}

QColor ColorPair::resolve() const
{
    // Asks Appearance on every call, so the result follows a forced appearance.
    return resolve(Appearance::isDark());
}
