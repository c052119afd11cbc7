#pragma once

#include "Platform/Core/SerialExecutor.h"
#include "Platform/Voice/DiarizationEngine.h"
#include "Platform/Voice/DiarizationModels.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Finds who spoke when in one channel's whole recording. Calls run one at a time on its own
// executor; the engine is prepared on the first call and kept for the life of the process.
class SpeakerDiarizer {
public:
    struct SpeakerSpan {
        QString speaker; // opaque; equal for one speaker within one call
        double start;    // seconds from the first sample passed in
        double end;
        bool operator==(const SpeakerSpan &) const = default;
    };

    // Obtains the diarisation models; throws DiarizationError.
    using ModelSource = std::function<std::shared_ptr<const DiarizationModels>()>;

    static SpeakerDiarizer &shared();

    explicit SpeakerDiarizer(ModelSource obtainModels = &DiarizationModels::load);
    ~SpeakerDiarizer();

    SpeakerDiarizer(const SpeakerDiarizer &) = delete;
    SpeakerDiarizer &operator=(const SpeakerDiarizer &) = delete;

    // `samples`: 16 kHz mono. The future fails with DiarizationError.
    QFuture<QList<SpeakerSpan>> diarize(std::vector<float> samples);

private:
    QList<SpeakerSpan> diarizeNow(const std::vector<float> &samples);

    ModelSource m_obtainModels;
    std::unique_ptr<DiarizationEngine> m_manager; // touched only on the executor
    SerialExecutor m_executor;
};
