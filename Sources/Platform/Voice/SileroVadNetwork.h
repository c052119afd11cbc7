#pragma once

#include <Eigen/Core>

#include <QByteArray>

#include <array>

// The Silero VAD v5 network for 16 kHz audio: a learned STFT front end, four 1-D convolutions,
// one LSTM cell and a sigmoid head. Weights come from the published ONNX file; the forward pass
// is ours. One call looks at one 512-sample window with the 64 samples before it.
class SileroVadNetwork {
public:
    static constexpr int window = 512;
    static constexpr int context = 64;
    static constexpr int hiddenSize = 128;

    using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    // The LSTM's hidden and cell vectors, carried from one window to the next.
    struct Memory {
        Eigen::VectorXf hidden = Eigen::VectorXf::Zero(hiddenSize);
        Eigen::VectorXf cell = Eigen::VectorXf::Zero(hiddenSize);
    };

    // Reads the weights from the bytes of an ONNX model file. Throws VoiceDetectorError when they
    // do not hold the expected tensors.
    static SileroVadNetwork fromModel(const QByteArray &bytes);

    // Speech probability of `input` (context followed by the window, 576 samples); updates
    // `memory`.
    float step(const float *input, Memory &memory) const;

private:
    struct Conv {
        RowMatrix weight; // out × (in · 3)
        Eigen::VectorXf bias;
        int inChannels = 0;
        int stride = 1;
    };

    static Eigen::MatrixXf convolve(const Conv &conv, const Eigen::MatrixXf &input);

    RowMatrix m_basis; // 258 × 256: real and imaginary filters of 129 bins
    std::array<Conv, 4> m_encoder;
    RowMatrix m_inputWeights;     // 512 × 128, gates in the order input, forget, cell, output
    RowMatrix m_hiddenWeights;    // 512 × 128
    Eigen::VectorXf m_gateBias;   // both biases summed
    Eigen::VectorXf m_headWeight; // 128
    float m_headBias = 0.0f;
};
