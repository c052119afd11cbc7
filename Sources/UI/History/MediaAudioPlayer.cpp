#include "UI/History/MediaAudioPlayer.h"

#include "Platform/Audio/AudioFileStream.h"
#include "Platform/Core/DiagnosticsLog.h"

#include <QFileInfo>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>

std::unique_ptr<AudioPlayer> MediaAudioPlayer::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    std::unique_ptr<AudioFileStream> stream = AudioFileStream::open(path);
    if (!stream)
        return nullptr;
    return std::unique_ptr<AudioPlayer>(new MediaAudioPlayer(std::move(stream)));
}

MediaAudioPlayer::MediaAudioPlayer(std::unique_ptr<AudioFileStream> stream) : m_stream(std::move(stream))
{
    m_draining.setSingleShot(true);
    connect(&m_draining, &QTimer::timeout, this, &MediaAudioPlayer::drained);
    // Loaded as soon as it is open; told from the event loop, as a player that loads in the
    // background would.
    QTimer::singleShot(0, this, &AudioPlayer::loaded);
}

MediaAudioPlayer::~MediaAudioPlayer()
{
    endSink();
}

double MediaAudioPlayer::duration() const
{
    return m_stream->duration();
}

double MediaAudioPlayer::position() const
{
    if (!m_sink)
        return m_startedAt;
    // What the sink took, less what it holds and has not played yet.
    const qsizetype held = std::max<qsizetype>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const double waiting = double(m_sink->format().durationForBytes(qint32(held))) / 1e6;
    const double heard = m_startedAt + std::max(0.0, double(m_sink->processedUSecs()) / 1e6 - waiting);
    const double length = duration();
    return length > 0 ? std::min(heard, length) : heard;
}

void MediaAudioPlayer::setPosition(double seconds)
{
    const double at = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const bool playing = m_playing;
    endSink();
    m_startedAt = at;
    m_stream->setPosition(at);
    if (playing)
        startSink();
}

void MediaAudioPlayer::play()
{
    if (m_failed || m_playing)
        return;
    if (m_stream->atEnd())
        setPosition(0);
    startSink();
}

void MediaAudioPlayer::pause()
{
    if (!m_playing)
        return;
    // The next start opens a new sink where this one stopped.
    const double at = position();
    endSink();
    setPosition(at);
}

void MediaAudioPlayer::stop()
{
    pause();
}

void MediaAudioPlayer::startSink()
{
    QAudioFormat format;
    format.setSampleRate(int(m_stream->format().sampleRate));
    format.setChannelCount(m_stream->format().channelCount);
    format.setSampleFormat(QAudioFormat::Float);
    m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
    // A short buffer: the position shown, a pause and a stop follow the sound closely.
    m_sink->setBufferSize(format.bytesForDuration(bufferMicroseconds));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &MediaAudioPlayer::sinkStateChanged);
    m_playing = true;
    m_sink->start(m_stream.get());
    // A sink that cannot open may stay stopped and tell no change of state.
    if (m_sink)
        sinkStateChanged(m_sink->state());
}

void MediaAudioPlayer::endSink()
{
    if (!m_sink)
        return;
    m_draining.stop();
    std::unique_ptr<QAudioSink> sink = std::move(m_sink);
    sink->disconnect(this);
    sink->stop();
    m_playing = false;
}

void MediaAudioPlayer::sinkStateChanged(QAudio::State state)
{
    if (!m_sink)
        return;
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        DiagnosticsLog::shared().log(QStringLiteral("❌ 原声播放失败 (声音输出出错)"));
        endSink();
        m_failed = true;
        emit failed();
        return;
    }
    if (state == QAudio::IdleState && m_stream->atEnd() && !m_draining.isActive()) {
        // Everything is in the sink: the end is heard once it has played what it holds.
        const qsizetype held = std::max<qsizetype>(0, m_sink->bufferSize() - m_sink->bytesFree());
        m_draining.start(int(m_sink->format().durationForBytes(qint32(held)) / 1000) + 50);
    }
}

void MediaAudioPlayer::drained()
{
    if (!m_sink)
        return;
    // Played to the end: the position stays there until a play starts over.
    const double end = duration() > 0 ? duration() : position();
    endSink();
    m_startedAt = end;
    emit finished();
}
