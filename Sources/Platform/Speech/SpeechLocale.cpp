#include "Platform/Speech/SpeechLocale.h"

#include <QRegularExpression>
#include <QStringList>

namespace SpeechLocale {

QString bcp47(const QString &identifier)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    QStringList parts = identifier.trimmed().split(separators, Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        // The language first and any variant are lower case, a script title case, a region upper case.
        QString &part = parts[i];
        const bool region = part.size() == 2 || (part.size() == 3 && part[0].isDigit());
        if (i > 0 && part.size() == 4)
            part = part.left(1).toUpper() + part.mid(1).toLower();
        else if (i > 0 && region)
            part = part.toUpper();
        else
            part = part.toLower();
    }
    return parts.join(QLatin1Char('-'));
}

QString languageCode(const QString &identifier)
{
    return bcp47(identifier).section(QLatin1Char('-'), 0, 0);
}

} // namespace SpeechLocale
