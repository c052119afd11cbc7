#include "Platform/Audio/RawRecordingFile.h"

#include "Platform/Audio/RawRecordingReader.h"
#include "Platform/Core/DiagnosticsLog.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <new>

std::optional<std::vector<float>> RawRecordingFile::loadSamples(const QString &path)
{
    return loadSamples(path, 0, std::numeric_limits<qint64>::max());
}

std::optional<std::vector<float>> RawRecordingFile::loadSamples(const QString &path, qint64 first, qint64 maxCount)
{
    const RawRecordingReader file(path);
    const std::optional<qint64> count = file.sampleCount();
    if (!count || file.isEmpty())
        return std::nullopt;
    const qint64 start = std::clamp<qint64>(first, 0, *count);
    const qint64 wanted = std::min(std::max<qint64>(maxCount, 0), *count - start);
    // Read straight into the result: the file's bytes are never held twice.
    std::vector<float> samples;
    try {
        samples.resize(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc &) {
        // More than this process can hold: unreadable here, not the end of the process.
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 原始录音 %1 太大，无法读入内存（%2 MB）")
                                         .arg(QFileInfo(path).fileName())
                                         .arg(wanted * qint64(sizeof(float)) / (1024 * 1024)));
        return std::nullopt;
    }
    const std::optional<qint64> read = file.read(start, samples.data(), wanted);
    if (!read)
        return std::nullopt;
    samples.resize(static_cast<std::size_t>(*read)); // a file that shrank meanwhile
    return samples;
}

std::optional<qint64> RawRecordingFile::sampleCount(const QString &path)
{
    return RawRecordingReader(path).sampleCount();
}
