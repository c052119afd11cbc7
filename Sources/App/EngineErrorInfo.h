#pragma once

#include <QString>

#include <exception>

// What the controller reads of an engine's error: its text form for the log, its description for
// the user and the domain it came from (empty when the error names none).
struct EngineErrorInfo {
    QString text;
    QString description;
    QString domain;

    static EngineErrorInfo from(std::exception_ptr error);
};
