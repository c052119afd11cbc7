#pragma once

// Speech files for the end-to-end suites and what they check in a saved conversation.

#include "Support/SpeechFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace ConversationChecks {

// The fixture written as a 16 kHz mono WAV file (and, with `rawPath`, as a raw recording of the
// format a conversation writes); false when sox fails.
inline bool writeSpeech(const SpeechFixture &fixture, const QString &wavPath, const QString &rawPath = {})
{
    const QString raw = rawPath.isEmpty() ? wavPath + QStringLiteral(".raw") : rawPath;
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<const char *>(fixture.samples.data()),
               qint64(fixture.samples.size()) * qint64(sizeof(float)));
    file.close();
    // No dither: the same fixture gives the same samples on every run.
    const int status = QProcess::execute(
        QStringLiteral("sox"),
        {QStringLiteral("-D"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
         QStringLiteral("16000"), QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
         QStringLiteral("32"), QStringLiteral("-c"), QStringLiteral("1"), raw, QStringLiteral("-e"),
         QStringLiteral("signed-integer"), QStringLiteral("-b"), QStringLiteral("16"), wavPath});
    if (rawPath.isEmpty())
        QFile::remove(raw);
    return status == 0;
}

inline QJsonArray lines(const QJsonObject &record)
{
    return record.value(QStringLiteral("segments")).toArray();
}

inline bool hasChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// Word accuracy (1 - word error rate) of the lines' English against the spoken sentences.
inline double wordAccuracy(const QJsonArray &segments, const QStringList &sentences)
{
    QStringList heard;
    for (const QJsonValue segment : segments)
        heard << segment.toObject().value(QStringLiteral("english")).toString();
    return 1.0 - SpeechFixture::wordErrorRate(sentences.join(QLatin1Char(' ')), heard.join(QLatin1Char(' ')));
}

// The first of the conversation's texts (its title, a line's English or Chinese) that `text`
// holds; empty when it holds none. Texts of fewer than four characters could be anything.
inline QString transcriptTextIn(const QString &text, const QJsonObject &record)
{
    QStringList said{record.value(QStringLiteral("title")).toString()};
    for (const QJsonValue segment : lines(record)) {
        said << segment.toObject().value(QStringLiteral("english")).toString()
             << segment.toObject().value(QStringLiteral("chinese")).toString();
    }
    for (const QString &piece : std::as_const(said)) {
        if (piece.trimmed().size() >= 4 && text.contains(piece.trimmed()))
            return piece;
    }
    return {};
}

} // namespace ConversationChecks
