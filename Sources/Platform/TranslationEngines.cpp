/*
 * Keeps one process-wide translation engine, built from the stored settings the first time it is
 * asked for and replaceable at any time. `active` fills an empty slot through `create`, and
 * `setActive` overwrites it; holders of an earlier engine keep theirs alive through shared
 * ownership.
 */
#include "Platform/TranslationEngines.h"

#include "Platform/DictionaryTranslationEngine.h"
#include "Platform/FakeTranslationEngine.h"
#include "Platform/GlossDictionary.h"
#include "Platform/Settings.h"
#include "Platform/TranslationEngineSettings.h"
#include "Platform/TranslationServerEngine.h"

namespace {

std::shared_ptr<TranslationEngine> &slot()
{
    // A function-local static, so the slot exists once per process and is made on the first call.
    static std::shared_ptr<TranslationEngine> engine;
    return engine;
}

} // namespace

std::shared_ptr<TranslationEngine> TranslationEngines::active()
{
    auto &engine = slot();
    // Settings are read only while the slot is empty; a changed setting takes effect after
    // setActive replaces or clears the engine.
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
    case TranslationEngineSettings::Kind::fake:
        return std::make_shared<FakeTranslationEngine>();
    // Both kinds break out to the dictionary engine below.
    case TranslationEngineSettings::Kind::automatic:
    case TranslationEngineSettings::Kind::dictionary:
        break;
    }
    // An empty dictionaryPath means the dictionary that GlossDictionary::locate finds.
    return std::make_shared<DictionaryTranslationEngine>(
        settings.dictionaryPath.isEmpty() ? GlossDictionary::locate() : settings.dictionaryPath);
}
