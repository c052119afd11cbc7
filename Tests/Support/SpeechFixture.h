#pragma once

// Speech made at test time with flite and sox: meeting-style sentences with known text, 16 kHz
// mono, separated by silence. Header-only so that tests and benchmarks share it.

#include "AudioFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

struct SpeechFixture {
    struct Sentence {
        QString text;
        double start = 0.0; // seconds, where its synthesised audio begins and ends
        double end = 0.0;
    };
    std::vector<float> samples; // 16 kHz mono
    std::vector<Sentence> sentences;

    double duration() const { return samples.size() / 16000.0; }

    static QStringList meetingSentences()
    {
        return {
            QStringLiteral("Let's review the budget for the next quarter before the meeting ends."),
            QStringLiteral("I think we should move the product launch to the first week of June."),
            QStringLiteral("Can everyone send me their status reports by Friday afternoon?"),
            QStringLiteral("The marketing team needs two more weeks to finish the new website."),
            QStringLiteral("Thank you all for joining the call today."),
        };
    }

    static bool toolsAvailable()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
    }

    // One sentence as 16 kHz mono float samples; nothing when flite or sox fail.
    static std::optional<std::vector<float>> speak(const QString &text, const QString &voice)
    {
        std::vector<float> samples = AudioFixtures::speak(voice, text);
        if (samples.empty())
            return std::nullopt;
        return samples;
    }

    // The sentences in turn after `lead` seconds of silence, each followed by `gap` seconds.
    static std::optional<SpeechFixture> make(const QStringList &texts, const QString &voice = QStringLiteral("slt"),
                                             double gap = 1.0, double lead = 0.5)
    {
        SpeechFixture fixture;
        fixture.samples.assign(static_cast<std::size_t>(lead * 16000), 0.0f);
        for (const QString &text : texts) {
            const auto spoken = speak(text, voice);
            if (!spoken)
                return std::nullopt;
            const double start = fixture.duration();
            fixture.samples.insert(fixture.samples.end(), spoken->begin(), spoken->end());
            fixture.sentences.push_back({text, start, fixture.duration()});
            fixture.samples.insert(fixture.samples.end(), static_cast<std::size_t>(gap * 16000), 0.0f);
        }
        return fixture;
    }

    // `fixture` with sox's pink noise over the whole recording, pauses included, `snrDb` below
    // the speech of its sentences. The noise is repeatable (-R), so that runs compare.
    static SpeechFixture withPinkNoise(SpeechFixture fixture, double snrDb = 20.0)
    {
        double energy = 0;
        std::size_t count = 0;
        for (const auto &sentence : fixture.sentences) {
            for (auto i = static_cast<std::size_t>(sentence.start * 16000);
                 i < static_cast<std::size_t>(sentence.end * 16000); ++i) {
                energy += double(fixture.samples[i]) * fixture.samples[i];
                ++count;
            }
        }
        const double speechRms = std::sqrt(energy / std::max<std::size_t>(count, 1));
        const std::vector<float> noise =
            AudioFixtures::runSox({QStringLiteral("-R"), QStringLiteral("-n")},
                                  {QStringLiteral("synth"), QString::number(fixture.duration() + 1),
                                   QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.5")});
        double noiseEnergy = 0;
        for (float s : noise)
            noiseEnergy += double(s) * s;
        const double noiseRms = std::sqrt(noiseEnergy / std::max<std::size_t>(noise.size(), 1));
        const double gain = noiseRms > 0 ? speechRms / std::pow(10.0, snrDb / 20.0) / noiseRms : 0.0;
        for (std::size_t i = 0; i < fixture.samples.size() && i < noise.size(); ++i)
            fixture.samples[i] = std::clamp(fixture.samples[i] + static_cast<float>(gain * noise[i]), -1.0f, 1.0f);
        return fixture;
    }

    // Lower-case words without punctuation, for word error rates.
    static QStringList words(const QString &text)
    {
        static const QRegularExpression notWord(QStringLiteral("[^a-z0-9' ]"));
        return text.toLower().remove(notWord).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // Word error rate of `hypothesis` against `reference`: edit distance over reference length.
    static double wordErrorRate(const QString &reference, const QString &hypothesis)
    {
        const QStringList ref = words(reference);
        const QStringList hyp = words(hypothesis);
        std::vector<int> row(static_cast<std::size_t>(hyp.size()) + 1);
        for (std::size_t j = 0; j < row.size(); ++j)
            row[j] = static_cast<int>(j);
        for (int i = 1; i <= ref.size(); ++i) {
            std::vector<int> next(row.size());
            next[0] = i;
            for (int j = 1; j <= hyp.size(); ++j)
                next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
            row = std::move(next);
        }
        return ref.isEmpty() ? 0.0 : static_cast<double>(row.back()) / ref.size();
    }
};
