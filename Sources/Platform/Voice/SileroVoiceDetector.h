#pragma once

#include "Platform/Voice/SileroVadNetwork.h"
#include "Platform/Voice/StreamingVoiceDetector.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The streaming detector over the Silero network: chunks of any multiple of 512 samples at
// 16 kHz, with the network's memory and the last 64 samples carried in the state.
class SileroVoiceDetector : public StreamingVoiceDetector {
public:
    // Environment variable and settings key that name the weights file explicitly.
    static constexpr auto kModelPathVariable = "VORNALIS_VAD_MODEL";
    static constexpr auto kModelPathSetting = "vadModelPath";
    static constexpr auto kModelFileName = "silero_vad_16k_op15.onnx";
    // SHA-256 of the only weights file whose layout this forward pass knows.
    static constexpr auto kModelSha256 = "7ed98ddbad84ccac4cd0aeb3099049280713df825c610a8ed34543318f1b2c49";

    // Loads the weights from the default place. Throws VoiceDetectorError.
    static std::unique_ptr<SileroVoiceDetector> loadDefault();
    // Loads and checks the weights at `path`. Throws VoiceDetectorError.
    static std::unique_ptr<SileroVoiceDetector> load(const QString &path);
    // The weights file: the environment variable, else the setting, else the copy beside an
    // installed executable or in the source tree (see DataFileLocator).
    static QString defaultModelPath();

    VadStreamState initialState() const override;
    VadChunkResult process(std::span<const float> chunk, const VadStreamState &state,
                           const VadSegmentationConfig &config) override;

private:
    explicit SileroVoiceDetector(SileroVadNetwork network);

    SileroVadNetwork m_network;
};
