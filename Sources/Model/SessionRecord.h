#pragma once

#include "Model/SegmentList.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One saved conversation.
struct SessionRecord {
    QUuid id = QUuid::createUuid();
    QString title;
    QDateTime date;
    double duration = 0.0;                            // listened seconds
    QString sourceLabel;                              // the title of the source listened to
    SegmentList segments;                             // in the order they were finished
    std::optional<QMap<QString, QString>> audioFiles; // channel raw value -> archived file name
    std::optional<bool> inProgress;

    bool operator==(const SessionRecord &) const = default;

    // The history search.
    bool matches(const QString &query) const;

    // Nothing when a time or the duration is not a finite number.
    std::optional<QJsonObject> toJson() const;
    // Nothing when the object, or any of its lines, is unreadable by the saved-file rules.
    static std::optional<SessionRecord> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(SessionRecord)
