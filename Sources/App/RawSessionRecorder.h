#pragma once

#include "App/SessionRecorder.h"
#include "Speech/SessionAudioRecorder.h"

// The session audio recorder as the controller uses it.
class RawSessionRecorder final : public SessionRecorder {
public:
    void append(const PcmBuffer &converted, AudioChannel channel) override { m_recorder.append(converted, channel); }
    RecordingFiles finish() override { return m_recorder.finish(); }

private:
    SessionAudioRecorder m_recorder;
};
