#pragma once

#include <memory>

class TranslationEngine;
struct TranslationEngineSettings;

// The one active translation engine of the process. Main thread only.
namespace TranslationEngines {

// The engine chosen by the user's settings and the environment, made on first use.
std::shared_ptr<TranslationEngine> active();
// Replaces the active engine (tests, or the application after a settings change).
void setActive(std::shared_ptr<TranslationEngine> engine);
// A new engine for these settings.
std::shared_ptr<TranslationEngine> create(const TranslationEngineSettings &settings);

} // namespace TranslationEngines
