/*
 * Keeps the one activation handler in a function-local static; setHandler replaces it and activate
 * calls it only when one is set.
 */
#include "Platform/Desktop/ApplicationActivation.h"

namespace {

std::function<void()> &handler()
{
    static std::function<void()> instance;
    return instance;
}

} // namespace

void ApplicationActivation::setHandler(std::function<void()> value)
{
    handler() = std::move(value);
}

void ApplicationActivation::activate()
{
    if (const auto &h = handler())
        h();
}
