#pragma once

#include <functional>

// Ends the process when its orderly end takes too long: once armed, `expire` runs on a thread of
// its own after `seconds`, unless the process has ended by then. The default ends it at once.
class ExitDeadline {
public:
    static void arm(double seconds, std::function<void()> expire = defaultExpiry());

private:
    static std::function<void()> defaultExpiry();
};
