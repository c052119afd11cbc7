#pragma once

#include "Platform/Desktop/SpeechSynthesizer.h"

#include <QAudio>
#include <QBuffer>
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;
struct cst_voice_struct;

// Speech made in the process with flite's US English voice: the text is synthesised off the main
// thread into a buffer of samples, which an audio sink of the default output plays. Only the
// newest utterance plays; a failure is logged. Main thread only.
class FliteSpeechSynthesizer final : public QObject, public SpeechSynthesizer {
    Q_OBJECT

public:
    FliteSpeechSynthesizer();
    ~FliteSpeechSynthesizer() override;

    bool isAvailable() const override { return m_voice != nullptr; }
    void stopImmediately() override;
    void speak(const QString &text, const QString &language, double rate) override;

    // Whether an utterance is being made or played.
    bool isSpeaking() const { return m_pending || m_sink; }

    // 16-bit mono samples of `text` at `rate` (0.5 normal) and their sample rate; empty when
    // flite made nothing. Serialised: flite's voice is not safe to share between threads.
    struct Wave {
        QByteArray samples;
        int sampleRate = 0;
    };
    static Wave synthesise(cst_voice_struct *voice, const QString &text, double rate);

signals:
    void finished();

private:
    void play(const Wave &wave);
    void sinkStateChanged(QAudio::State state);
    void endSink();

    cst_voice_struct *m_voice = nullptr;
    quint64 m_generation = 0;
    bool m_pending = false;
    QByteArray m_samples;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};
