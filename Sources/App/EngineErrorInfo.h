#pragma once

#include <QString>

#include <exception>

// What the controller reads of an engine's error: its text form for the log, its description for
// the user and whether the system refused access to a device.
struct EngineErrorInfo {
    QString text;
    QString description;
    bool accessRefused = false;

    static EngineErrorInfo from(std::exception_ptr error);
};
