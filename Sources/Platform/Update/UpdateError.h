#pragma once

#include <QString>

// Why an update cycle ended early, in the updater's own error domain.
struct UpdateError {
    QString domain;
    int code = 0;
    QString message; // for the user, in Chinese
};
