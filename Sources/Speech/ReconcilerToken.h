#pragma once

#include <QString>

// One timed, scored run of an offline transcript: seconds from the first sample of the
// recording, and the recogniser's confidence from 0 to 1 (0 when it gave none).
struct ReconcilerToken {
    QString text;
    double start = 0.0;
    double end = 0.0;
    double confidence = 0.0;

    bool operator==(const ReconcilerToken &) const = default;
};
