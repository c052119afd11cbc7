#pragma once

#include <QString>

#include <optional>
#include <vector>

// A raw recording: headerless 32-bit little-endian float samples, taken as 16 kHz mono by every
// reader. The recorder writes it; the archiver, the after-session analysis and automation read
// it. Callable from any thread.
class RawRecordingFile {
public:
    // The whole recording; nothing when the file cannot be read or is empty. Bytes after the
    // last whole sample are ignored.
    static std::optional<std::vector<float>> loadSamples(const QString &path);
    // At most `maxCount` samples from sample `first` on, read without loading the rest; nothing
    // when the file cannot be read or is empty. `first` is clamped to the recording.
    static std::optional<std::vector<float>> loadSamples(const QString &path, qint64 first, qint64 maxCount);
    // The number of whole samples; nothing when the file cannot be read.
    static std::optional<qint64> sampleCount(const QString &path);
};
