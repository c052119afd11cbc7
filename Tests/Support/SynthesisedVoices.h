#pragma once

// The synthesised voices speech is measured on: flite's, and Debian's festival voices where
// festival is installed. Header-only so that tests and benchmarks share it.

#include "AudioFixtures.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace SynthesisedVoices {

struct Voice {
    QString name;
    QString festivalVoice; // empty: a flite voice, named after "flite-"
};

inline std::vector<Voice> all()
{
    std::vector<Voice> voices = {{QStringLiteral("flite-slt"), {}},
                                 {QStringLiteral("flite-awb"), {}},
                                 {QStringLiteral("flite-rms"), {}},
                                 {QStringLiteral("flite-kal16"), {}}};
    if (!QStandardPaths::findExecutable(QStringLiteral("text2wave")).isEmpty()) {
        voices.push_back({QStringLiteral("festival-kal"), QStringLiteral("voice_kal_diphone")});
        voices.push_back({QStringLiteral("festival-ked"), QStringLiteral("voice_ked_diphone")});
        voices.push_back({QStringLiteral("festival-slt-hts"), QStringLiteral("voice_cmu_us_slt_arctic_hts")});
    }
    return voices;
}

// `text` spoken by `voice` as 16 kHz mono samples; empty when the synthesiser or sox failed.
inline std::vector<float> speak(const Voice &voice, const QString &text)
{
    if (voice.festivalVoice.isEmpty())
        return AudioFixtures::speak(voice.name.mid(6), text);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    QProcess festival;
    festival.start(QStringLiteral("text2wave"),
                   {QStringLiteral("-eval"), QLatin1Char('(') + voice.festivalVoice + QLatin1Char(')'),
                    QStringLiteral("-o"), wav});
    festival.write(text.toUtf8());
    festival.closeWriteChannel();
    if (!festival.waitForFinished(120000) || festival.exitCode() != 0)
        return {};
    return AudioFixtures::runSox({wav}, {});
}

} // namespace SynthesisedVoices
