/*
 * Wraps libpulse's threaded main loop. connect creates the loop and context, starts the loop's
 * thread and blocks until the context is ready. serverInfo and record then issue requests under
 * the loop lock and block in waitUntil, which sleeps on the loop until a callback signals or a
 * time event fires. Context and stream callbacks run on the loop thread, always wake the waiting
 * caller, and once setup is done report a lasting failure through reportFailure. close clears the
 * callbacks and disconnects under the lock, then stops the thread and frees everything, in that
 * order.
 */
#include "Platform/Audio/PulseSession.h"

#include "Platform/Audio/ValidSamples.h"

#include <pulse/pulseaudio.h>

#include <cmath>

namespace {

// The seconds connect waits for the context to become ready or fail, so a server that accepts the
// socket but never answers ends the attempt.
constexpr double connectTimeout = 5.0;
// The limit for each serverInfo request and for a new stream to become ready.
constexpr double requestTimeout = 5.0;

// Lock guard for a threaded main loop.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop *loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    // Released on every return path, so a failed step in connect or record cannot leave the loop
    // thread blocked.
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

// What a recording stream asks of the server: pieces of about `frames`, the rest its defaults.
pa_buffer_attr recordAttributes(int frames, int channels)
{
    pa_buffer_attr attributes{};
    // A value of (uint32_t)-1 lets the server choose that attribute. Only fragsize, the size in
    // bytes of each delivered piece, is set.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    // For example, 480 frames × 2 channels × 4 bytes gives 3840 bytes.
    attributes.fragsize = static_cast<uint32_t>(frames * channels * static_cast<int>(sizeof(float)));
    return attributes;
}

// Shared by serverInfo and its reply callbacks: a callback fills `info`, sets `done`, then signals
// `loop` so the waiting caller checks again.
struct ServerQuery {
    pa_threaded_mainloop *loop = nullptr;
    PulseServerInfo info;
    bool done = false;
};

} // namespace

std::unique_ptr<PulseSession> PulseSession::connect(const QString &threadName, QString *error)
{
    // Owned from the start, so the destructor's close frees whatever was made before any early
    // return.
    std::unique_ptr<PulseSession> session(new PulseSession);
    session->m_loop = pa_threaded_mainloop_new();
    if (!session->m_loop) {
        *error = QStringLiteral("PulseAudio main loop could not be created");
        return nullptr;
    }
    pa_threaded_mainloop_set_name(session->m_loop, threadName.toUtf8().constData());
    session->m_context = pa_context_new(pa_threaded_mainloop_get_api(session->m_loop), "Vornalis");
    if (!session->m_context) {
        *error = QStringLiteral("PulseAudio context could not be created");
        return nullptr;
    }
    // Registered before connecting so that each state change signals the loop and wakes the wait
    // below. m_ready is still false, so a failure during setup is returned through `error`, not
    // reported.
    pa_context_set_state_callback(session->m_context, &PulseSession::contextStateChanged, session.get());
    // Never spawn a server of our own: no answer means no sound service.
    if (pa_context_connect(session->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = session->lastError();
        return nullptr;
    }

    // The lock is taken before the thread starts, so a state callback cannot signal before
    // waitUntil is waiting; waitUntil releases it only while it sleeps.
    LoopLock lock(session->m_loop);
    if (pa_threaded_mainloop_start(session->m_loop) < 0) {
        *error = QStringLiteral("PulseAudio thread could not be started");
        return nullptr;
    }
    // Tells close that there is a thread to stop.
    session->m_running = true;
    pa_context *context = session->m_context;
    // Waits for READY or any bad state such as FAILED or TERMINATED; a context still connecting
    // keeps waiting until connectTimeout.
    const bool settled = session->waitUntil(
        [context] {
            return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))
                   || pa_context_get_state(context) == PA_CONTEXT_READY;
        },
        connectTimeout);
    // Either the time ran out, or the context settled in a bad state that left an errno for
    // lastError.
    if (!settled || pa_context_get_state(context) != PA_CONTEXT_READY) {
        *error = settled ? session->lastError() : QStringLiteral("PulseAudio server did not answer");
        return nullptr; // the destructor waits for the lock, so it is released first
    }
    // From here on, context failures go to the failure handler instead of `error`.
    session->m_ready = true;
    return session;
}

PulseSession::~PulseSession()
{
    close();
}

void PulseSession::close()
{
    // Already closed, or no loop was ever made; this is what lets close be called again.
    if (!m_loop)
        return;
    if (m_running) {
        {
            LoopLock lock(m_loop);
            // Set under the lock so that a handler running afterwards neither reports a failure
            // nor passes data on.
            m_closing = true;
            for (auto &stream : m_streams) {
                // The callbacks are cleared before disconnecting, because disconnecting changes
                // the stream's state, which would otherwise call streamStateChanged with a Stream
                // that clear() is about to free.
                pa_stream_set_read_callback(stream->stream, nullptr, nullptr);
                pa_stream_set_state_callback(stream->stream, nullptr, nullptr);
                pa_stream_disconnect(stream->stream);
                pa_stream_unref(stream->stream);
            }
            m_streams.clear();
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
        // Outside the lock, because stopping waits for the loop thread, which needs that lock to
        // finish its iteration. After this, no handler runs.
        pa_threaded_mainloop_stop(m_loop);
        m_running = false;
    }
    // Also reached when connect failed before the thread started; in that case the context made
    // there is released here.
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

bool PulseSession::waitUntil(const std::function<bool()> &done, double seconds)
{
    // Lives on this stack frame. Its callback can only run while pa_threaded_mainloop_wait has
    // released the lock, and the event is freed before returning, so the callback never sees a
    // dead frame.
    struct Timeout {
        pa_threaded_mainloop *loop = nullptr;
        bool passed = false;
    } timeout{m_loop};
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    timeval when{};
    pa_gettimeofday(&when);
    // An absolute deadline of now plus `seconds`: 5.0 s becomes 5 000 000 µs.
    pa_timeval_add(&when, static_cast<pa_usec_t>(seconds * PA_USEC_PER_SEC));
    pa_time_event *event = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata) {
            auto *t = static_cast<Timeout *>(userdata);
            t->passed = true;
            pa_threaded_mainloop_signal(t->loop, 0);
        },
        &timeout);
    // pa_threaded_mainloop_wait releases the lock while it sleeps and takes it back before
    // returning. Any signal from a callback wakes it, so `done` is checked again after each one.
    while (!done() && !timeout.passed)
        pa_threaded_mainloop_wait(m_loop);
    api->time_free(event);
    // Checked once more, so a condition met at the same moment as the timeout still counts.
    return done();
}

QString PulseSession::lastError() const
{
    // The context's last error code, as libpulse's text; it means something only right after a
    // failing call or state.
    return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
}

void PulseSession::reportFailure(const QString &reason)
{
    // Reports only once, and never for the disconnects that close itself causes.
    if (m_failed || m_closing)
        return;
    m_failed = true;
    if (m_onFailure)
        m_onFailure(reason);
}

void PulseSession::setFailureHandler(FailureHandler handler)
{
    // Under the loop lock, because reportFailure reads the handler on the loop thread.
    LoopLock lock(m_loop);
    m_onFailure = std::move(handler);
}

PulseServerInfo PulseSession::serverInfo()
{
    ServerQuery query;
    query.loop = m_loop;
    LoopLock lock(m_loop);
    // Runs one request. It resets `done`, waits up to requestTimeout, then cancels the operation
    // so a reply arriving late cannot write into `query` after this frame has ended. A null
    // operation means the request could not be sent.
    auto run = [&](pa_operation *operation) {
        query.done = false;
        if (!operation) {
            query.info.error = lastError();
            return false;
        }
        const bool answered = waitUntil([&] { return query.done; }, requestTimeout);
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
        // An error set earlier is kept, so the first cause is the one reported.
        if (!answered && query.info.error.isEmpty())
            query.info.error = QStringLiteral("PulseAudio server did not answer");
        return answered;
    };

    const bool gotServer = run(pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *server, void *userdata) {
            auto *q = static_cast<ServerQuery *>(userdata);
            // Null names from the server become empty strings, which the later steps treat as no
            // default device.
            if (server) {
                q->info.defaultSinkName = QString::fromUtf8(server->default_sink_name ? server->default_sink_name : "");
                q->info.defaultSourceName =
                    QString::fromUtf8(server->default_source_name ? server->default_source_name : "");
            }
            q->done = true;
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query));
    if (!gotServer)
        return query.info;

    // With no default sink, the monitor stays empty and hasOutputMonitor answers false.
    if (!query.info.defaultSinkName.isEmpty()) {
        const QByteArray sink = query.info.defaultSinkName.toUtf8();
        if (!run(pa_context_get_sink_info_by_name(
                m_context, sink.constData(),
                [](pa_context *, const pa_sink_info *sink, int eol, void *userdata) {
                    auto *q = static_cast<ServerQuery *>(userdata);
                    if (sink && sink->monitor_source_name)
                        q->info.defaultSinkMonitor = QString::fromUtf8(sink->monitor_source_name);
                    // Called once per matching sink, then once more with eol nonzero (negative on
                    // error); only that last call ends the wait.
                    if (eol != 0) {
                        q->done = true;
                        pa_threaded_mainloop_signal(q->loop, 0);
                    }
                },
                &query)))
            return query.info;
    }

    if (!query.info.defaultSourceName.isEmpty()) {
        const QByteArray source = query.info.defaultSourceName.toUtf8();
        // Its result is not checked: a failure leaves its reason in `error` and the source fields
        // empty.
        run(pa_context_get_source_info_by_name(
            m_context, source.constData(),
            [](pa_context *, const pa_source_info *source, int eol, void *userdata) {
                auto *q = static_cast<ServerQuery *>(userdata);
                if (source) {
                    // Falls back to the source's name when the description is null or empty.
                    const char *description =
                        source->description && *source->description ? source->description : source->name;
                    q->info.defaultSourceDescription = QString::fromUtf8(description ? description : "");
                    q->info.defaultSourceFormat =
                        AudioFormat::float32(source->sample_spec.rate, source->sample_spec.channels);
                    // A source that is some sink's monitor carries that sink's index here, while a
                    // real input carries PA_INVALID_INDEX.
                    q->info.defaultSourceIsMonitor = source->monitor_of_sink != PA_INVALID_INDEX;
                }
                if (eol != 0) {
                    q->done = true;
                    pa_threaded_mainloop_signal(q->loop, 0);
                }
            },
            &query));
    }
    return query.info;
}

bool PulseSession::record(const QString &source, int sampleRate, int channels, int fragmentFrames, DataHandler onData,
                          QString *error)
{
    LoopLock lock(m_loop);
    // No new stream is opened after a failure, during or after close, or before connect has
    // finished.
    if (m_failed || m_closing || !m_ready) {
        *error = QStringLiteral("PulseAudio connection is closed");
        return false;
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<uint32_t>(sampleRate);
    // pa_sample_spec_valid below rejects values libpulse cannot take, for example a rate of 0.
    spec.channels = static_cast<uint8_t>(channels);
    if (!pa_sample_spec_valid(&spec)) {
        *error = QStringLiteral("unsupported sample format");
        return false;
    }
    pa_stream *raw = pa_stream_new(m_context, "Vornalis capture", &spec, nullptr);
    if (!raw) {
        *error = lastError();
        return false;
    }
    // Its address is the callbacks' userdata. The unique_ptr keeps it at that address while
    // m_streams grows.
    auto stream = std::make_unique<Stream>();
    stream->session = this;
    stream->stream = raw;
    stream->channels = channels;
    stream->onData = std::move(onData);
    // Set before connecting so that state changes wake the wait below.
    pa_stream_set_state_callback(raw, &PulseSession::streamStateChanged, stream.get());
    pa_stream_set_read_callback(raw, &PulseSession::streamReadable, stream.get());

    const pa_buffer_attr attributes = recordAttributes(fragmentFrames, channels);
    const QByteArray device = source.toUtf8();
    // PA_STREAM_ADJUST_LATENCY asks the server to fit its buffering to the requested fragsize.
    bool ok = pa_stream_connect_record(raw, source.isEmpty() ? nullptr : device.constData(), &attributes,
                                       PA_STREAM_ADJUST_LATENCY)
              == 0;
    ok = ok
         && waitUntil(
             [raw] {
                 const pa_stream_state_t state = pa_stream_get_state(raw);
                 return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
             },
             requestTimeout);
    // On failure the callbacks are cleared first, then the stream is disconnected and released;
    // the Stream object is freed when `stream` goes out of scope.
    if (!ok || pa_stream_get_state(raw) != PA_STREAM_READY) {
        *error = lastError();
        pa_stream_set_read_callback(raw, nullptr, nullptr);
        pa_stream_set_state_callback(raw, nullptr, nullptr);
        pa_stream_disconnect(raw);
        pa_stream_unref(raw);
        return false;
    }
    // From here on, a bad stream state counts as a failure of the running session.
    stream->ready = true;
    m_streams.push_back(std::move(stream));
    return true;
}

void PulseSession::setFragmentFrames(int fragmentFrames)
{
    // Checked before locking, because after close the loop is gone and m_running is false.
    if (!m_running)
        return;
    LoopLock lock(m_loop);
    if (m_failed || m_closing)
        return;
    for (const auto &stream : m_streams) {
        const pa_buffer_attr attributes = recordAttributes(fragmentFrames, stream->channels);
        // The operation is released without waiting, so this returns at once and the server
        // applies the new size on its own.
        if (pa_operation *operation = pa_stream_set_buffer_attr(stream->stream, &attributes, nullptr, nullptr))
            pa_operation_unref(operation);
    }
}

void PulseSession::contextStateChanged(pa_context *context, void *userdata)
{
    auto *self = static_cast<PulseSession *>(userdata);
    // Always signals, so the waits in connect and record check their conditions again.
    pa_threaded_mainloop_signal(self->m_loop, 0);
    // Before m_ready is set, connect reports the error itself.
    if (self->m_ready && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        self->reportFailure(self->lastError());
}

void PulseSession::streamStateChanged(pa_stream *stream, void *userdata)
{
    auto *s = static_cast<Stream *>(userdata);
    pa_threaded_mainloop_signal(s->session->m_loop, 0);
    // Before `ready` is set, record reports the error itself.
    if (s->ready && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        s->session->reportFailure(s->session->lastError());
}

void PulseSession::streamReadable(pa_stream *stream, size_t, void *userdata)
{
    auto *s = static_cast<Stream *>(userdata);
    PulseSession *self = s->session;
    const std::size_t frameBytes = static_cast<std::size_t>(s->channels) * sizeof(float);
    // Drains everything readable in one call; each peek yields one contiguous piece, which can be
    // less than all the readable bytes.
    while (pa_stream_readable_size(stream) > 0) {
        const void *data = nullptr;
        std::size_t bytes = 0;
        // A failing peek or an empty buffer ends this round, and the next callback resumes.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // No data with a length is a hole in the stream: skipped.
        if (data && !self->m_failed && !self->m_closing && s->onData) {
            const float *samples =
                ValidSamples::repaired(static_cast<const float *>(data), bytes / sizeof(float), s->scratch);
            // Frames come from bytes: 3840 bytes with 2 channels of 4-byte floats give 480 frames.
            s->onData(samples, static_cast<int>(bytes / frameBytes));
        }
        // Holes are dropped as well, because each successful peek that returned data or a hole
        // must be dropped before the next peek.
        pa_stream_drop(stream);
    }
}
