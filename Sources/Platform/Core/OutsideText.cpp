#include "Platform/Core/OutsideText.h"

#include <utility>

namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Embeddings and overrides (U+202A to U+202E), isolates (U+2066 to U+2069) and the implicit
// marks (U+200E, U+200F, U+061C): a right-to-left mark first decides that a whole line runs
// right to left.
bool isDirectionMark(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Invisible characters that only hide in a text (and keep a search from finding it): the byte
// order mark, the zero width space, the soft hyphen, the Mongolian vowel separator, the word
// joiner and invisible operators, the deprecated shaping and swapping controls, the annotation
// anchors and the object replacement character. The joiners that build emoji and scripts stay.
bool isHiddenFormat(char32_t c)
{
    return c == 0xFEFF || c == 0x200B || c == 0x00AD || c == 0x180E || (c >= 0x2060 && c <= 0x2064)
           || (c >= 0x206A && c <= 0x206F) || (c >= 0xFFF9 && c <= 0xFFFC);
}

// Tag characters: invisible outside an emoji's tag sequence.
bool isTag(char32_t c)
{
    return c >= 0xE0000 && c <= 0xE007F;
}

// Code points that are never characters.
bool isNoncharacter(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFEU) == 0xFFFEU;
}

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// The code point at `i` and the UTF-16 units it takes; a lone surrogate is itself, one unit long.
std::pair<char32_t, qsizetype> codePointAt(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
        return {QChar::surrogateToUcs4(c, text.at(i + 1).unicode()), 2};
    return {c, 1};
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

// The end of an emoji tag sequence that starts at `start` (a waving black flag, tags and a cancel
// tag: the flag of England), or `start` when none does.
qsizetype emojiTagSequenceEnd(const QString &text, qsizetype start)
{
    constexpr char32_t blackFlag = 0x1F3F4;
    constexpr char32_t cancelTag = 0xE007F;
    const auto [flag, flagLength] = codePointAt(text, start);
    if (flag != blackFlag)
        return start;
    for (qsizetype i = start + flagLength; i < text.size();) {
        const auto [tag, tagLength] = codePointAt(text, i);
        if (tag == cancelTag)
            return i > start + flagLength ? i + tagLength : start;
        if (tag < 0xE0020 || tag > 0xE007E)
            return start;
        i += tagLength;
    }
    return start;
}

// What becomes of the text from `at` up to `next`.
struct Step {
    enum class Action { keep, drop, space, lineBreak, replacement };
    Action action;
    qsizetype next;
};

Step step(const QString &text, qsizetype at, OutsideText::Lines lines)
{
    using Action = Step::Action;
    const char16_t unit = text.at(at).unicode();
    if (unit >= 0x20 && unit < 0x7F)
        return {Action::keep, at + 1}; // most of every text
    const auto [c, length] = codePointAt(text, at);
    if (c == 0x1B)
        return {Action::drop, escapeEnd(text, at)};
    if (isLineBreak(c)) {
        if (c == u'\n' && lines == OutsideText::Lines::several)
            return {Action::keep, at + 1};
        // CR LF is one break; a bare CR is one too.
        const bool crlf = c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n';
        return {lines == OutsideText::Lines::several ? Action::lineBreak : Action::space, at + (crlf ? 2 : 1)};
    }
    if (c == u'\t')
        return {Action::space, at + 1};
    // Half a character cannot be shown, stored or exported as it is.
    if (QChar::isSurrogate(c))
        return {Action::replacement, at + 1};
    if (const qsizetype end = emojiTagSequenceEnd(text, at); end != at)
        return {Action::keep, end};
    if (isControl(c) || isDirectionMark(c) || isHiddenFormat(c) || isTag(c) || isNoncharacter(c))
        return {Action::drop, at + length};
    return {Action::keep, at + length};
}

} // namespace

bool OutsideText::needsCleaning(const QString &text, Lines lines)
{
    for (qsizetype i = 0; i < text.size();) {
        const Step next = step(text, i, lines);
        if (next.action != Step::Action::keep)
            return true;
        i = next.next;
    }
    return false;
}

QString OutsideText::clean(const QString &text, Lines lines)
{
    if (!needsCleaning(text, lines))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const Step next = step(text, i, lines);
        switch (next.action) {
        case Step::Action::keep: result += QStringView(text).mid(i, next.next - i); break;
        case Step::Action::drop: break;
        case Step::Action::space: result += QChar(u' '); break;
        case Step::Action::lineBreak: result += QChar(u'\n'); break;
        case Step::Action::replacement: result += QChar(QChar::ReplacementCharacter); break;
        }
        i = next.next;
    }
    return result;
}
