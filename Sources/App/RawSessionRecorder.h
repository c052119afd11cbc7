/*
 * Adapts a SessionAudioRecorder to the SessionRecorder interface by owning one by value and
 * forwarding each call unchanged, so the recorder lives and dies with this wrapper.
 */
#pragma once

#include "App/SessionRecorder.h"
#include "Speech/SessionAudioRecorder.h"

// The session audio recorder as the controller uses it.
class RawSessionRecorder final : public SessionRecorder {
public:
    explicit RawSessionRecorder(const QUuid &recordID) : m_recorder(recordID) {}
    void append(const PcmBuffer &converted, AudioChannel channel) override { m_recorder.append(converted, channel); }
    RecordingFiles finish() override { return m_recorder.finish(); }
    void setFailureHandler(std::function<void(AudioChannel)> handler) override
    {
        m_recorder.setFailureHandler(std::move(handler));
    }

private:
    SessionAudioRecorder m_recorder;
};
