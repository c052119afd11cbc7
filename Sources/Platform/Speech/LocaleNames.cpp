/*
 * Gives the display name of a locale identifier in the language of another locale. Both
 * identifiers are parsed as BCP 47 tags through ICU, and an empty string comes back when either
 * fails to parse, when the first has no language part, or when ICU can only repeat the language
 * code instead of naming it.
 */
#include "Platform/Speech/LocaleNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

icu::Locale localeFor(const QString &identifier)
{
    UErrorCode status = U_ZERO_ERROR;
    QString tag = identifier;
    // forLanguageTag reads a BCP 47 tag, whose parts are separated by hyphens, so "en_US" becomes
    // "en-US" first.
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    return U_FAILURE(status) ? icu::Locale() : locale;
}

QString toQString(const icu::UnicodeString &text)
{
    // UnicodeString holds UTF-16 code units, the same layout as QChar, so its buffer is copied
    // across using its length.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

namespace LocaleNames {

QString displayName(const QString &identifier, const QString &displayLocale)
{
    const icu::Locale locale = localeFor(identifier);
    const icu::Locale in = localeFor(displayLocale);
    if (locale.isBogus() || in.isBogus() || QString::fromLatin1(locale.getLanguage()).isEmpty())
        return {};
    // ICU falls back on the code itself for a language it cannot name: that is no name.
    icu::UnicodeString language;
    locale.getDisplayLanguage(in, language);
    if (toQString(language) == QString::fromLatin1(locale.getLanguage()))
        return {};
    icu::UnicodeString name;
    locale.getDisplayName(in, name);
    return toQString(name);
}

} // namespace LocaleNames
