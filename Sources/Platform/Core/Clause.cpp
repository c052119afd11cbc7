/*
 * Trims, then chops trailing ideographic full stops one at a time, trimming after each.
 */
#include "Platform/Core/Clause.h"

namespace Clause {

QString inner(const QString &sentence)
{
    QString text = sentence.trimmed();
    while (text.endsWith(QChar(u'。')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace Clause
