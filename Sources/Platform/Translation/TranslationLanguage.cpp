/*
 * Both checks use a normalised code: trimmed, lowercased, "_" turned into "-". So "EN_us" is
 * English and "zh_CN" is Simplified Chinese, while "zh-TW" and "zh-Hant" are not.
 */
#include "Platform/Translation/TranslationLanguage.h"

namespace {

QString normalized(const QString &code)
{
    return code.trimmed().toLower().replace(u'_', u'-');
}

} // namespace

bool TranslationLanguage::isEnglish(const QString &code)
{
    const QString c = normalized(code);
    return c == u"en" || c.startsWith(u"en-");
}

bool TranslationLanguage::isSimplifiedChinese(const QString &code)
{
    const QString c = normalized(code);
    return c == u"zh" || c.startsWith(u"zh-hans") || c == u"zh-cn" || c == u"zh-sg";
}
