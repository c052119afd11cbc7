/*
 * Reserves a recognition locale with the speech engine. It returns early when a locale the engine
 * already holds converts to the same BCP 47 identifier. When the engine's limit is reached, it
 * first frees one slot that `keeping` does not protect. It then asks for the reservation. An
 * engine error is logged only the first time each identifier fails in the process.
 */
#include "Speech/SpeechAssets.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Speech/SpeechLocale.h"

#include <QSet>

namespace SpeechAssets {

void reserve(const QString &locale, const QStringList &keeping, SpeechEngine &engine)
{
    const QString identifier = SpeechLocale::bcp47(locale);
    const QStringList reserved = engine.reservedLocales();
    // Both sides go through the same conversion, so spellings that convert alike count as already
    // held.
    for (const QString &held : reserved) {
        if (SpeechLocale::bcp47(held) == identifier)
            return;
    }

    if (reserved.size() >= engine.maximumReservedLocales()) {
        QSet<QString> kept;
        for (const QString &keep : keeping)
            kept.insert(SpeechLocale::bcp47(keep));
        // At most the first unprotected locale, in the engine's listing order, is released. When
        // every held locale is kept, nothing is freed and the reserve below may fail.
        for (const QString &held : reserved) {
            if (kept.contains(SpeechLocale::bcp47(held)))
                continue;
            engine.release(held);
            DiagnosticsLog::shared().log(QStringLiteral("识别语言预留已满，释放 ") + held);
            break;
        }
    }

    try {
        engine.reserve(identifier);
        DiagnosticsLog::shared().log(QStringLiteral("已预留识别语言 ") + identifier);
    } catch (const SpeechError &error) {
        // Information, not a fault: recognition works without a reservation. Once per launch, as
        // the same locale is asked for after every conversation.
        static QSet<QString> told;
        // The static set lives for the whole process, so a repeated failure for one identifier is
        // not logged again.
        if (told.contains(identifier))
            return;
        told.insert(identifier);
        DiagnosticsLog::shared().log(QStringLiteral("未预留识别语言 ") + identifier + QStringLiteral(": ")
                                     + error.message());
    }
}

} // namespace SpeechAssets
