/*
 * Holds the widget-free rules of the settings form: how a locale row is labelled and ordered, how
 * scales map to slider positions, and how the data folder is written for people.
 */
#include "UI/Settings/SettingsChoices.h"

#include "Platform/Core/DataRoot.h"
#include "Platform/Speech/LocaleNames.h"
#include "Platform/Speech/SpeechLocale.h"

#include <QDir>
#include <QtMath>

#include <algorithm>

namespace SettingsChoices {

QString displayName(const QString &identifier)
{
    QString name = LocaleNames::displayName(identifier, QStringLiteral("zh-Hans"));
    if (name.isEmpty())
        name = identifier;
    return name + QStringLiteral(" (") + SpeechLocale::bcp47(identifier) + QLatin1Char(')');
}

QStringList sortedLocales(QStringList identifiers)
{
    std::stable_sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

int sliderPosition(double scale)
{
    // Rounding absorbs floating error: 1.2 × 10 comes out slightly above 12 and still gives
    // position 12.
    return qRound(scale * 10.0);
}

double scale(int position)
{
    return position / 10.0;
}

QString dataFolderForPeople()
{
    QString path = QDir::cleanPath(DataRoot::path());
    const QString home = QDir::cleanPath(QDir::homePath());
    // Matching home plus a slash keeps /home/u2 from being shortened when home is /home/u;
    // cleanPath drops trailing slashes, so one is added back.
    if (path.startsWith(home + QLatin1Char('/')))
        path = QStringLiteral("~") + path.mid(home.size());
    return path + QLatin1Char('/');
}

} // namespace SettingsChoices
