/*
 * Keeps the process's one engine in a function-local static shared pointer. active() builds it
 * from settings and environment on first use, setActive replaces it, and create maps the effective
 * kind to a new engine.
 */
#include "Platform/Translation/TranslationEngines.h"

#include "Platform/Core/Settings.h"
#include "Platform/Translation/DictionaryTranslationEngine.h"
#include "Platform/Translation/FakeTranslationEngine.h"
#include "Platform/Translation/GlossDictionary.h"
#include "Platform/Translation/TranslationEngineSettings.h"
#include "Platform/Translation/TranslationServerEngine.h"

namespace {

std::shared_ptr<TranslationEngine> &slot()
{
    static std::shared_ptr<TranslationEngine> engine;
    return engine;
}

} // namespace

std::shared_ptr<TranslationEngine> TranslationEngines::active()
{
    auto &engine = slot();
    // An empty slot, at start or after setActive(nullptr), is filled from the current settings on
    // the next call.
    if (!engine)
        engine = create(TranslationEngineSettings::read(Settings()));
    return engine;
}

void TranslationEngines::setActive(std::shared_ptr<TranslationEngine> engine)
{
    slot() = std::move(engine);
}

std::shared_ptr<TranslationEngine> TranslationEngines::create(const TranslationEngineSettings &settings)
{
    switch (settings.effectiveKind()) {
    case TranslationEngineSettings::Kind::server:
        return std::make_shared<TranslationServerEngine>(settings.serverOptions());
    case TranslationEngineSettings::Kind::fake: return std::make_shared<FakeTranslationEngine>();
    // effectiveKind never returns automatic; listing it keeps the switch complete and sends it to
    // the dictionary below.
    case TranslationEngineSettings::Kind::automatic:
    case TranslationEngineSettings::Kind::dictionary: break;
    }
    return std::make_shared<DictionaryTranslationEngine>(settings.dictionaryPath.isEmpty() ? GlossDictionary::locate()
                                                                                           : settings.dictionaryPath);
}
