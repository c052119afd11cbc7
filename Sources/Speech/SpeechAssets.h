#pragma once

#include "Platform/Speech/SpeechEngine.h"

#include <QString>
#include <QStringList>

// Keeps recognition locales reserved with the engine's model inventory.
namespace SpeechAssets {

// Reserves `locale` unless it already is. When every slot is taken, first releases the oldest
// reserved locale that is not in `keeping`. Never throws; failures are logged. Any thread.
void reserve(const QString &locale, const QStringList &keeping, SpeechEngine &engine = SpeechEngine::shared());

} // namespace SpeechAssets
