/*
 * By default an engine offers only English into Simplified Chinese, in any regional form
 * TranslationLanguage accepts.
 */
#include "Platform/Translation/TranslationEngine.h"

#include "Platform/Translation/TranslationLanguage.h"

bool TranslationEngine::offers(const QString &source, const QString &target) const
{
    return TranslationLanguage::isEnglish(source) && TranslationLanguage::isSimplifiedChinese(target);
}
