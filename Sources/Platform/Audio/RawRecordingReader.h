#pragma once

#include <QString>

#include <optional>

// A raw recording opened once and read piece by piece, for readers that never hold it whole.
// The samples read are brought into full scale, as those of RawRecordingFile are. Used by one
// thread at a time.
class RawRecordingReader {
public:
    explicit RawRecordingReader(const QString &path);
    ~RawRecordingReader();
    RawRecordingReader(const RawRecordingReader &) = delete;
    RawRecordingReader &operator=(const RawRecordingReader &) = delete;

    // The whole samples the file held when it was opened; nothing when it cannot be read or is
    // not a regular file. Bytes after the last whole sample are not counted.
    std::optional<qint64> sampleCount() const;
    // The file holds no byte at all.
    bool isEmpty() const { return m_size == 0; }
    // Reads at most `count` samples from sample `first` on into `out`; the number read (fewer
    // where the file ends), or nothing on an error.
    std::optional<qint64> read(qint64 first, float *out, qint64 count) const;

private:
    int m_fd;
    qint64 m_size = -1;
};
