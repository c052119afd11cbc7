#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

// Speech, noise and tones made at test time (with flite and sox), as 16 kHz mono float samples.
// An empty result means the tool failed; the message says why.
namespace AudioFixtures {

constexpr int sampleRate = 16000;

inline std::vector<float> floatsFrom(const QByteArray &bytes)
{
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// A stretch of 440 Hz tone at an amplitude, from `from` to `to` seconds.
struct Tone {
    double from;
    double to;
    double amplitude;
};

// `seconds` of silence with these tones in it, as raw 16 kHz mono float samples.
inline QByteArray tones(double seconds, const std::vector<Tone> &stretches)
{
    QByteArray samples;
    for (int i = 0; i < int(sampleRate * seconds); ++i) {
        const double t = double(i) / sampleRate;
        float value = 0;
        for (const Tone &tone : stretches) {
            if (t >= tone.from && t < tone.to)
                value = float(tone.amplitude * std::sin(2 * std::numbers::pi * 440.0 * t));
        }
        samples.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    return samples;
}

// Runs sox on `inputs` and reads 16 kHz mono float samples from its standard output.
inline std::vector<float> runSox(const QStringList &inputs, const QStringList &effects, QString *error = nullptr)
{
    QStringList arguments = inputs;
    arguments << QStringLiteral("-r") << QString::number(sampleRate) << QStringLiteral("-c") << QStringLiteral("1")
              << QStringLiteral("-b") << QStringLiteral("32") << QStringLiteral("-e") << QStringLiteral("float")
              << QStringLiteral("-t") << QStringLiteral("raw") << QStringLiteral("-") << effects;
    QProcess process;
    process.start(QStringLiteral("sox"), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("sox failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return floatsFrom(process.readAllStandardOutput());
}

// `text` spoken by the flite voice `voice` (kal16, awb, rms, slt, ...).
inline std::vector<float> speak(const QString &voice, const QString &text, QString *error = nullptr)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    QProcess flite;
    flite.start(QStringLiteral("flite"),
                {QStringLiteral("-voice"), voice, QStringLiteral("-t"), text, QStringLiteral("-o"), wav});
    if (!flite.waitForFinished(120000) || flite.exitStatus() != QProcess::NormalExit || flite.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("flite failed: ") + QString::fromLocal8Bit(flite.readAllStandardError());
        return {};
    }
    return runSox({wav}, {}, error);
}

// Where `samples` sound: the first and one past the last 10 ms frame louder than -45 dBFS;
// first >= last when nothing does.
inline std::pair<size_t, size_t> soundBounds(const std::vector<float> &samples)
{
    size_t first = samples.size();
    size_t last = 0;
    for (size_t f = 0; f + 160 <= samples.size(); f += 160) {
        double energy = 0.0;
        for (size_t k = f; k < f + 160; ++k)
            energy += static_cast<double>(samples[k]) * samples[k];
        if (10.0 * std::log10(energy / 160.0 + 1e-12) > -45.0) {
            first = std::min(first, f);
            last = f + 160;
        }
    }
    return {first, last};
}

// `samples` without the silence before and after their sound.
inline std::vector<float> trimmedToSound(const std::vector<float> &samples)
{
    const auto [first, last] = soundBounds(samples);
    if (first >= last)
        return {};
    return {samples.begin() + static_cast<std::ptrdiff_t>(first), samples.begin() + static_cast<std::ptrdiff_t>(last)};
}

// `seconds` of sox-made noise: "whitenoise", "pinknoise" or "brownnoise" at amplitude `volume`.
inline std::vector<float> noise(const QString &kind, double seconds, double volume, QString *error = nullptr)
{
    return runSox(
        {QStringLiteral("-n")},
        {QStringLiteral("synth"), QString::number(seconds), kind, QStringLiteral("vol"), QString::number(volume)},
        error);
}

} // namespace AudioFixtures
