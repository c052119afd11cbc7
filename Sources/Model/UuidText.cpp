/*
 * Converts identifiers to and from their hyphenated 36-character text. format writes upper case
 * and shortForm keeps its first eight characters. parse checks the layout and the digits by hand
 * before it hands the text to QUuid.
 */
#include "Model/UuidText.h"

QString UuidText::format(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString UuidText::shortForm(const QUuid &id)
{
    return format(id).left(8);
}

std::optional<QUuid> UuidText::parse(const QString &text)
{
    // 8-4-4-4-12 hexadecimal digits; checked by hand, as every saved line carries one.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
