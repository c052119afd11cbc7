#pragma once

#include "Model/SessionRecord.h"

#include <QList>

// The saved conversations, newest first. Writes swallow their errors.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    virtual QList<SessionRecord> records() const = 0;
    // Writes the in-progress record; replaces the listed one with its identifier or inserts it first.
    virtual void autosave(const SessionRecord &record) = 0;
    // Writes the record and inserts it first.
    virtual void save(const SessionRecord &record) = 0;
    // Writes the record over the listed one with its identifier; nothing when none is listed.
    virtual void update(const SessionRecord &record) = 0;
};
