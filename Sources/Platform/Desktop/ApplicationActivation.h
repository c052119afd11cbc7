#pragma once

#include <functional>

// Brings the application to the front. The window layer installs how; without a window nothing
// happens. Main thread only.
namespace ApplicationActivation {

void setHandler(std::function<void()> handler);
void activate();

} // namespace ApplicationActivation
