#pragma once

#include "Platform/Audio/PulseServerInfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// One connection to the PulseAudio server with a thread of its own (a threaded main loop).
// Every handler runs on that thread, one at a time, so the streams of one session never race
// each other. Everything else is called from other threads and blocks until the server answered.
class PulseSession {
public:
    // Interleaved 32-bit float frames in the format the stream was opened with.
    using DataHandler = std::function<void(const float *interleaved, int frames)>;
    using FailureHandler = std::function<void(const QString &reason)>;

    // Connects to the server; null with `error` set when none answers. Never starts a server.
    // `threadName` names the session's thread.
    static std::unique_ptr<PulseSession> connect(const QString &threadName, QString *error);
    ~PulseSession();

    PulseSession(const PulseSession &) = delete;
    PulseSession &operator=(const PulseSession &) = delete;

    PulseServerInfo serverInfo();

    // Called once, on the session's thread, when the connection or one of its streams fails after
    // it was up (for example the server went away). No data is handed on afterwards.
    void setFailureHandler(FailureHandler handler);

    // Records `source` (empty: the default source) as interleaved 32-bit floats with that rate and
    // channel count, delivered in pieces of about `fragmentFrames`. True once the stream records.
    bool record(const QString &source, int sampleRate, int channels, int fragmentFrames, DataHandler onData,
                QString *error);
    // Asks every stream for pieces of about `fragmentFrames` from now on: larger pieces wake the
    // session's thread (and the server) less often. Returns at once; the server follows shortly.
    void setFragmentFrames(int fragmentFrames);

    // Ends every stream and the connection. No handler runs once it has returned. Idempotent; must
    // not be called from a handler.
    void close();

private:
    struct Stream {
        PulseSession *session = nullptr;
        pa_stream *stream = nullptr;
        int channels = 1;
        bool ready = false;
        DataHandler onData;
        // A piece whose samples had to be made finite (stream thread only).
        std::vector<float> scratch;
    };

    PulseSession() = default;
    // Waits on the main loop (its lock held) until `done` holds or `seconds` pass.
    bool waitUntil(const std::function<bool()> &done, double seconds);
    QString lastError() const;
    void reportFailure(const QString &reason);

    static void contextStateChanged(pa_context *context, void *userdata);
    static void streamStateChanged(pa_stream *stream, void *userdata);
    static void streamReadable(pa_stream *stream, size_t bytes, void *userdata);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_running = false;
    bool m_ready = false;
    // The fields below are guarded by the main loop's lock.
    bool m_closing = false;
    bool m_failed = false;
    FailureHandler m_onFailure;
    std::vector<std::unique_ptr<Stream>> m_streams;
};
