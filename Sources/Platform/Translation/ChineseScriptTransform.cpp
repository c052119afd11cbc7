/*
 * Converts traditional to simplified Chinese through one shared OpenCC converter made on first
 * use. Any exception, whether at creation or during conversion, gives an empty string instead of
 * escaping.
 */
#include "Platform/Translation/ChineseScriptTransform.h"

#include <opencc/opencc.h>

#include <exception>
#include <memory>

namespace {

// Built once; a missing OpenCC data file leaves the transform unavailable.
const opencc::SimpleConverter *converter()
{
    // The static is initialised once even under concurrent first calls; a failed construction
    // stays null for the rest of the run.
    static const std::unique_ptr<opencc::SimpleConverter> instance = []() -> std::unique_ptr<opencc::SimpleConverter> {
        try {
            return std::make_unique<opencc::SimpleConverter>("t2s.json");
        } catch (const std::exception &) {
            return nullptr;
        }
    }();
    return instance.get();
}

} // namespace

QString ChineseScriptTransform::hantToHans(const QString &text)
{
    const auto *conv = converter();
    if (!conv)
        return {};
    try {
        // The text passes through UTF-8 in both directions.
        return QString::fromStdString(conv->Convert(text.toStdString()));
    } catch (const std::exception &) {
        return {};
    }
}
