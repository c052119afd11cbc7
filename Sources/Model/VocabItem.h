#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One collected word with the sentence it came from.
struct VocabItem {
    QUuid id = QUuid::createUuid();
    QString word; // punctuation trimmed from both ends, case kept
    QString sentenceEN;
    std::optional<QString> sentenceZH; // absent when the line had no translation
    QString recordTitle;
    QDateTime date; // when it was collected

    bool operator==(const VocabItem &) const = default;

    QJsonObject toJson() const;
    // Nothing when a required member is missing or mistyped.
    static std::optional<VocabItem> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(VocabItem)
