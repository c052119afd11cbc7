/*
 * Turns a stored exception into log text, a user description and an access-refused flag by
 * rethrowing it and catching the known error types in turn; anything unrecognised gets a fixed
 * fallback pair.
 */
#include "App/EngineErrorInfo.h"

#include "App/DomainError.h"
#include "Audio/CaptureError.h"
#include "Platform/Speech/SpeechError.h"

#include <QException>

#include <utility>

EngineErrorInfo EngineErrorInfo::from(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const DomainError &e) {
        // The log text adds the domain in front: domain "X" with description "Y" gives "X: Y",
        // while the user sees only "Y".
        return {QStringLiteral("%1: %2").arg(e.domain(), e.description()), e.description()};
    } catch (const CaptureError &e) {
        // Only a capture error can set accessRefused, and only for its accessRefused kind.
        return {QStringLiteral("Vornalis %1: %2").arg(e.code()).arg(e.localizedDescription()), e.localizedDescription(),
                e.kind() == CaptureError::Kind::accessRefused};
    } catch (const SpeechError &e) {
        return {e.message(), e.message()};
    } catch (const QUnhandledException &e) {
        // What a worker thread threw, wrapped by QtConcurrent: its own message, not the wrapper's.
        if (e.exception())
            return from(e.exception());
    } catch (const std::exception &e) {
        const QString what = QString::fromUtf8(e.what());
        return {what, what};
    } catch (...) {
    }
    // Reached by a throw that is no std::exception and by a wrapper with no inner exception.
    return {QStringLiteral("unknown error"), QStringLiteral("未知错误")};
}
