#include "App/ExitDeadline.h"

#include <chrono>
#include <cstdlib>
#include <thread>

void ExitDeadline::arm(double seconds, std::function<void()> expire)
{
    // Detached: a thread that ends with the process, whoever is still running then.
    std::thread([seconds, expire = std::move(expire)] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        expire();
    }).detach();
}

std::function<void()> ExitDeadline::defaultExpiry()
{
    // No destructors, no atexit handlers: they are what is stuck.
    return [] { std::_Exit(0); };
}
