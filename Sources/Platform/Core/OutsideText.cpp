#include "Platform/Core/OutsideText.h"

#include <algorithm>

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Embeddings and overrides (U+202A to U+202E), isolates (U+2066 to U+2069) and the implicit
// marks (U+200E, U+200F, U+061C): a right-to-left mark first decides that a whole line runs
// right to left.
bool isDirectionMark(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Invisible format characters that only hide in a text (and keep a search from finding it): the
// byte order mark, the word joiner and invisible operators, the deprecated shaping and swapping
// controls, and the annotation anchors. The joiners that build emoji and scripts stay.
bool isHiddenFormat(char16_t c)
{
    return c == 0xFEFF || (c >= 0x2060 && c <= 0x2064) || (c >= 0x206A && c <= 0x206F) || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool unwanted(char16_t c, OutsideText::Lines lines)
{
    if (c == u'\n' && lines == OutsideText::Lines::several)
        return false;
    return isControl(c) || isDirectionMark(c) || isHiddenFormat(c) || isLineBreak(c);
}

// The end of an ESC sequence that starts at `start`: a control sequence ("ESC [" parameters and a
// final byte), else the ESC and the one character after it.
qsizetype escapeEnd(const QString &text, qsizetype start)
{
    qsizetype i = start + 1;
    if (i < text.size() && text.at(i) == u'[') {
        for (++i; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c >= 0x40 && c <= 0x7E)
                return i + 1;
            if (c < 0x20 || c > 0x3F)
                return i;
        }
        return i;
    }
    return i < text.size() && text.at(i).unicode() >= 0x20 && text.at(i).unicode() < 0x7F ? i + 1 : i;
}

} // namespace

bool OutsideText::needsCleaning(const QString &text, Lines lines)
{
    return std::any_of(text.cbegin(), text.cend(), [lines](QChar c) { return unwanted(c.unicode(), lines); });
}

QString OutsideText::clean(const QString &text, Lines lines)
{
    if (!needsCleaning(text, lines))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0x1B) {
            i = escapeEnd(text, i) - 1;
            continue;
        }
        if (isLineBreak(c)) {
            // CR LF is one break; a bare CR is one too.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += lines == Lines::several ? QChar(u'\n') : QChar(u' ');
            continue;
        }
        if (c == u'\t') {
            result += QChar(u' ');
            continue;
        }
        if (!unwanted(c, lines))
            result += QChar(c);
    }
    return result;
}
