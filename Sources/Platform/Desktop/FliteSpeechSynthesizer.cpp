/*
 * Speaks text with flite: speak() bumps a generation counter, synthesises on a pool thread under
 * one process-wide lock, and back on the main thread plays the samples only if no newer speak or
 * stop came since. The samples are kept in a member array read by a QAudioSink through a QBuffer;
 * sink state changes end playback and emit finished once the buffer drains or the sink errs.
 * endSink() is the one teardown path.
 */
#include "Platform/Desktop/FliteSpeechSynthesizer.h"

#include "Platform/Core/DiagnosticsLog.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QFuture>
#include <QMediaDevices>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

extern "C" {
#include <flite.h>
}

#include <dlfcn.h>

#include <algorithm>

namespace {

// One lock for every flite call, since voice creation and synthesis share flite's global state.
QMutex &fliteLock()
{
    static QMutex lock;
    return lock;
}

void logFailure(const QString &why)
{
    DiagnosticsLog::shared().log(QStringLiteral("❌ 朗读失败：") + why);
}

cst_voice *englishVoice()
{
    const QMutexLocker locked(&fliteLock());
    // Made once for the process, never released: flite keeps global state around its voices. The
    // voice's library is opened here, on the first word read aloud: linked, its megabyte of
    // relocations would be applied, and kept in memory, at every launch.
    static cst_voice *voice = []() -> cst_voice * {
        // RTLD_NOW resolves every symbol at once; a missing library or symbol leaves the voice
        // null for the whole process, so isAvailable() stays false.
        void *library = dlopen(FLITE_VOICE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        using Register = cst_voice *(*)(const char *);
        const auto registerVoice =
            library ? reinterpret_cast<Register>(dlsym(library, "register_cmu_us_slt")) : nullptr;
        if (!registerVoice) {
            logFailure(QStringLiteral("找不到 flite 的英语语音 (%1)").arg(QString::fromLatin1(FLITE_VOICE_LIBRARY)));
            return nullptr;
        }
        flite_init();
        return registerVoice(nullptr);
    }();
    return voice;
}

} // namespace

FliteSpeechSynthesizer::FliteSpeechSynthesizer() : m_voice(englishVoice())
{
}

FliteSpeechSynthesizer::~FliteSpeechSynthesizer()
{
    endSink();
}

FliteSpeechSynthesizer::Wave FliteSpeechSynthesizer::synthesise(cst_voice_struct *voice, const QString &text,
                                                                double rate)
{
    const QMutexLocker locked(&fliteLock());
    // flite stretches durations: 0.5 is its normal pace, a slower rate a longer stretch.
    feat_set_float(voice->features, "duration_stretch", float(0.5 / std::clamp(rate, 0.1, 1.0)));
    cst_wave *made = flite_text_to_wave(text.toUtf8().constData(), voice);
    Wave wave;
    // Only mono output is kept; anything else yields an empty Wave, which speak() logs as a
    // failure.
    if (made && made->num_samples > 0 && made->num_channels == 1) {
        wave.samples = QByteArray(reinterpret_cast<const char *>(made->samples),
                                  qsizetype(made->num_samples) * qsizetype(sizeof(short)));
        wave.sampleRate = made->sample_rate;
    }
    if (made)
        delete_wave(made);
    return wave;
}

void FliteSpeechSynthesizer::stopImmediately()
{
    ++m_generation;
    m_pending = false;
    endSink();
}

void FliteSpeechSynthesizer::speak(const QString &text, const QString &, double rate)
{
    if (!m_voice)
        return;
    // Bumps the generation, so a synthesis still running for earlier text is dropped when it
    // lands.
    stopImmediately();
    const quint64 generation = m_generation;
    m_pending = true;
    cst_voice *voice = m_voice;
    auto make = [voice, text, rate] { return synthesise(voice, text, rate); };
    QFuture<Wave> making = QtConcurrent::run(std::move(make));
    making.then(this, [this, generation](const Wave &wave) {
        // A newer word or a stop came first: this one is not heard.
        if (generation != m_generation)
            return;
        m_pending = false;
        if (wave.samples.isEmpty()) {
            logFailure(QStringLiteral("flite 没能合成这句"));
            emit finished();
            return;
        }
        play(wave);
    });
}

void FliteSpeechSynthesizer::play(const Wave &wave)
{
    QAudioFormat format;
    format.setSampleRate(wave.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_samples = wave.samples;
    // A member, because the QBuffer reads this array without owning it.
    m_buffer.setBuffer(&m_samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &FliteSpeechSynthesizer::sinkStateChanged);
    m_sink->start(&m_buffer);
    // A sink that cannot open may stay stopped and tell no change of state.
    if (m_sink)
        sinkStateChanged(m_sink->state());
}

void FliteSpeechSynthesizer::sinkStateChanged(QAudio::State state)
{
    if (!m_sink)
        return;
    const QAudio::Error error = m_sink->error();
    if (error != QAudio::NoError && error != QAudio::UnderrunError) {
        logFailure(QStringLiteral("声音输出出错"));
        endSink();
        emit finished();
        return;
    }
    // Idle also follows an underrun mid-stream; only idle with the buffer read to its end means
    // done.
    if (state == QAudio::IdleState && m_buffer.atEnd()) {
        endSink();
        emit finished();
    }
}

void FliteSpeechSynthesizer::endSink()
{
    if (m_sink) {
        std::unique_ptr<QAudioSink> sink = std::move(m_sink);
        // Disconnected first, so the stop's own state change does not re-enter sinkStateChanged
        // and emit finished twice.
        sink->disconnect(this);
        sink->stop();
    }
    m_buffer.close();
}
