#pragma once

#include <QString>

#include <functional>

// FFmpeg's own messages: by default the libraries print everything to standard error. Once
// routed, warnings and errors go to `sink` line by line and the rest (for example the encoder's
// statistics) is dropped. `sink` may be called from any thread.
namespace FfmpegLog {

void route(std::function<void(const QString &line)> sink);

} // namespace FfmpegLog
