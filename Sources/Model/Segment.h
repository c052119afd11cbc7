#pragma once

#include "Model/AudioChannel.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One transcript line. Times are seconds from the start of its channel's recognition.
struct Segment {
    QUuid id = QUuid::createUuid();
    QString english;                // holds the Chinese text when `language` is "zh"
    std::optional<QString> chinese; // the Simplified Chinese translation
    double time = 0.0;
    std::optional<double> end;
    std::optional<AudioChannel> origin;
    std::optional<QString> speaker;
    std::optional<QString> language; // "zh" or "en" after the after-session re-examination

    bool operator==(const Segment &) const = default;

    // Nothing when a time is not a finite number.
    std::optional<QJsonObject> toJson() const;
    // Nothing when the object is unreadable by the saved-file rules.
    static std::optional<Segment> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(Segment)
