#pragma once

#include <exception>

// Thrown by withDeadline when its time limit passes before the work finishes.
struct DeadlineExceeded : std::exception {
    const char *what() const noexcept override { return "DeadlineExceeded"; }
};
