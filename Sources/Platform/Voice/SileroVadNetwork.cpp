/*
 * Reads the voice network's weights from an ONNX model and runs its forward pass with Eigen.
 * fromModel parses the protobuf, gathers the float initializers by name, and copies each required
 * tensor, shape-checked, into the STFT basis, four convolutions, the LSTM and the head. step pads
 * 576 samples, takes four magnitude spectra and runs the convolutions down to one time step. It
 * then advances the caller's LSTM Memory and returns a sigmoid probability. All per-stream state
 * lives in Memory.
 */
#include "Platform/Voice/SileroVadNetwork.h"

#include "Platform/Voice/VoiceDetectorError.h"

#include <onnx/onnx_pb.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// 64 + 512 + 64 = 640 samples.
constexpr int paddedLength = SileroVadNetwork::context + SileroVadNetwork::window + 64; // reflect pad on the right
constexpr int filterLength = 256;
constexpr int hop = 128;
constexpr int bins = 129;
constexpr int frames = (paddedLength - filterLength) / hop + 1; // 4

struct Tensor {
    std::vector<int64_t> dims;
    std::vector<float> values;
};

// A tensor that is not float keeps its dims but gets no values, so require rejects it by count.
// Raw bytes are read as floats, and any trailing partial float is dropped.
Tensor readTensor(const onnx::TensorProto &proto)
{
    Tensor tensor;
    tensor.dims.assign(proto.dims().begin(), proto.dims().end());
    if (proto.data_type() != onnx::TensorProto::FLOAT)
        return tensor;
    if (!proto.raw_data().empty()) {
        tensor.values.resize(proto.raw_data().size() / sizeof(float));
        std::memcpy(tensor.values.data(), proto.raw_data().data(), tensor.values.size() * sizeof(float));
    } else {
        tensor.values.assign(proto.float_data().begin(), proto.float_data().end());
    }
    return tensor;
}

// The tensor must exist with exactly these dims and as many values as their product; {258, 1, 256}
// needs 66 048. Otherwise the thrown error names the tensor.
const Tensor &require(const std::map<std::string, Tensor> &tensors, const std::string &name,
                      const std::vector<int64_t> &dims)
{
    const auto found = tensors.find(name);
    int64_t count = 1;
    for (int64_t d : dims)
        count *= d;
    if (found == tensors.end() || found->second.dims != dims
        || static_cast<int64_t>(found->second.values.size()) != count)
        throw VoiceDetectorError(QStringLiteral("人声检测模型缺少参数 %1").arg(QString::fromStdString(name)));
    return found->second;
}

// Row-major mapping matches ONNX's C-order storage. A {out, in, 3} weight therefore becomes out ×
// (in · 3), with column c·3 + k holding channel c's tap k, which is the order convolve stacks its
// taps. The returned matrix is a copy, independent of the tensor map.
SileroVadNetwork::RowMatrix matrix(const Tensor &tensor, int rows, int cols)
{
    return Eigen::Map<const SileroVadNetwork::RowMatrix>(tensor.values.data(), rows, cols);
}

Eigen::VectorXf vector(const Tensor &tensor)
{
    return Eigen::Map<const Eigen::VectorXf>(tensor.values.data(), static_cast<Eigen::Index>(tensor.values.size()));
}

float sigmoid(float x)
{
    return 1.0f / (1.0f + std::exp(-x));
}

} // namespace

SileroVadNetwork SileroVadNetwork::fromModel(const QByteArray &bytes)
{
    onnx::ModelProto model;
    if (!model.ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        throw VoiceDetectorError(QStringLiteral("人声检测模型文件已损坏"));

    std::map<std::string, Tensor> tensors;
    for (const auto &initializer : model.graph().initializer())
        tensors.emplace(initializer.name(), readTensor(initializer));

    SileroVadNetwork network;
    network.m_basis = matrix(require(tensors, "model.stft.forward_basis_buffer", {2 * bins, 1, filterLength}), 2 * bins,
                             filterLength);

    // Channel counts run 129 → 128 → 64 → 64 → 128, with strides 1, 2, 2, 1.
    const int channels[5] = {bins, 128, 64, 64, 128};
    const int strides[4] = {1, 2, 2, 1};
    for (int layer = 0; layer < 4; ++layer) {
        const std::string prefix = "model.encoder." + std::to_string(layer) + ".reparam_conv.";
        const int in = channels[layer];
        const int out = channels[layer + 1];
        Conv &conv = network.m_encoder[layer];
        conv.weight = matrix(require(tensors, prefix + "weight", {out, in, 3}), out, in * 3);
        conv.bias = vector(require(tensors, prefix + "bias", {out}));
        conv.inChannels = in;
        conv.stride = strides[layer];
    }

    network.m_inputWeights = matrix(require(tensors, "model.decoder.rnn.weight_ih", {4 * hiddenSize, hiddenSize}),
                                    4 * hiddenSize, hiddenSize);
    network.m_hiddenWeights = matrix(require(tensors, "model.decoder.rnn.weight_hh", {4 * hiddenSize, hiddenSize}),
                                     4 * hiddenSize, hiddenSize);
    // Both biases add to the same gate sums, so they are stored as one vector.
    network.m_gateBias = vector(require(tensors, "model.decoder.rnn.bias_ih", {4 * hiddenSize}))
                         + vector(require(tensors, "model.decoder.rnn.bias_hh", {4 * hiddenSize}));
    network.m_headWeight = vector(require(tensors, "model.decoder.decoder.2.weight", {1, hiddenSize, 1}));
    network.m_headBias = require(tensors, "model.decoder.decoder.2.bias", {1}).values[0];
    return network;
}

// A 1-D convolution with kernel 3 and padding 1, as one matrix product over stacked taps.
Eigen::MatrixXf SileroVadNetwork::convolve(const Conv &conv, const Eigen::MatrixXf &input)
{
    const int length = static_cast<int>(input.cols());
    // With padding 1 and kernel 3, out = (length − 1) / stride + 1. The four spectra shrink 4 → 4
    // → 2 → 1 → 1 through the layers.
    const int outLength = (length + 2 - 3) / conv.stride + 1;
    Eigen::MatrixXf taps = Eigen::MatrixXf::Zero(conv.inChannels * 3, outLength);
    for (int t = 0; t < outLength; ++t) {
        for (int k = 0; k < 3; ++k) {
            // Taps that fall outside the input stay zero; this is the zero padding.
            const int source = t * conv.stride + k - 1;
            if (source < 0 || source >= length)
                continue;
            for (int c = 0; c < conv.inChannels; ++c)
                taps(c * 3 + k, t) = input(c, source);
        }
    }
    Eigen::MatrixXf output = conv.weight * taps;
    output.colwise() += conv.bias;
    // Each layer ends in a ReLU.
    return output.cwiseMax(0.0f);
}

float SileroVadNetwork::step(const float *input, Memory &memory) const
{
    // Reflect padding on the right, without repeating the edge sample.
    constexpr int inputLength = context + window;
    float padded[paddedLength];
    std::memcpy(padded, input, inputLength * sizeof(float));
    // padded[576 + k] = input[574 − k]. The mirror is around the last sample, input[575], and k =
    // 63 reaches input[511].
    for (int k = 0; k < paddedLength - inputLength; ++k)
        padded[inputLength + k] = input[inputLength - 2 - k];

    Eigen::MatrixXf framesMatrix(filterLength, frames);
    // Frames start at 0, 128, 256 and 384, each overlapping the next by half; the last ends at
    // sample 640.
    for (int t = 0; t < frames; ++t)
        framesMatrix.col(t) = Eigen::Map<const Eigen::VectorXf>(padded + t * hop, filterLength);
    const Eigen::MatrixXf spectrum = m_basis * framesMatrix;
    // Basis rows 0–128 give real parts and rows 129–257 imaginary parts; the feature for each bin
    // is their magnitude.
    const Eigen::MatrixXf magnitude =
        (spectrum.topRows(bins).array().square() + spectrum.bottomRows(bins).array().square()).sqrt().matrix();

    Eigen::MatrixXf features = magnitude;
    for (const Conv &conv : m_encoder)
        features = convolve(conv, features);
    const Eigen::VectorXf x = features.col(0); // the encoder leaves one time step

    // One LSTM step, updating memory in place. The new cell is the forget-gated old cell plus the
    // input-gated candidate.
    const Eigen::VectorXf gates = m_inputWeights * x + m_hiddenWeights * memory.hidden + m_gateBias;
    for (int j = 0; j < hiddenSize; ++j) {
        const float inputGate = sigmoid(gates(j));
        const float forgetGate = sigmoid(gates(hiddenSize + j));
        const float candidate = std::tanh(gates(2 * hiddenSize + j));
        const float outputGate = sigmoid(gates(3 * hiddenSize + j));
        memory.cell(j) = forgetGate * memory.cell(j) + inputGate * candidate;
        memory.hidden(j) = outputGate * std::tanh(memory.cell(j));
    }

    // The head sees the hidden vector through a ReLU. The cell reaches the head only through the
    // hidden vector.
    const float logit = m_headWeight.dot(memory.hidden.cwiseMax(0.0f)) + m_headBias;
    return sigmoid(logit);
}
