/*
 * Installs a callback for FFmpeg's log. Messages of warning level or worse are gathered per thread
 * until a newline, trimmed and passed to the sink that route stored. The sink sits behind a shared
 * pointer that is swapped under a mutex, so a route call made while a line is being delivered does
 * not free the function in use.
 */
#include "Platform/Audio/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QByteArray>

#include <cstdarg>
#include <memory>
#include <mutex>

namespace {

std::mutex sinkMutex;
std::shared_ptr<const std::function<void(const QString &)>> currentSink;

void forward(void *object, int level, const char *format, va_list arguments)
{
    // Higher levels are more verbose, so info, verbose and debug messages stop here.
    if (level > AV_LOG_WARNING)
        return;
    // A message may come in pieces: each thread collects its own up to the end of the line.
    thread_local QByteArray pending;
    // av_log_format_line2 keeps this per thread to know whether the next piece starts a line and
    // needs its prefix.
    thread_local int prefix = 1;
    char piece[1024];
    // Output longer than `piece` is cut to fit it.
    av_log_format_line2(object, level, format, arguments, piece, sizeof piece, &prefix);
    pending += piece;
    if (!pending.endsWith('\n'))
        return;
    const QString line = QString::fromUtf8(pending).trimmed();
    pending.clear();
    std::shared_ptr<const std::function<void(const QString &)>> sink;
    {
        const std::lock_guard lock(sinkMutex);
        // Copied under the lock and called outside it, so a slow sink never holds up route.
        sink = currentSink;
    }
    if (sink && !line.isEmpty())
        (*sink)(line);
}

} // namespace

namespace FfmpegLog {

void route(std::function<void(const QString &line)> sink)
{
    {
        const std::lock_guard lock(sinkMutex);
        currentSink = std::make_shared<const std::function<void(const QString &)>>(std::move(sink));
    }
    av_log_set_callback(forward);
}

} // namespace FfmpegLog
