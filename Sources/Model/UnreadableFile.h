#pragma once

#include <QDateTime>
#include <QString>

// A data file that exists but cannot be read is moved aside before its store starts empty, so the
// store's next save does not destroy what the user had.
class UnreadableFile {
public:
    // Renames `path` to `path` + ".unreadable-" + a UTC time stamp (with a counter when that name is
    // taken) and logs it, naming the file by `label`. Returns the new path, or an empty text when
    // the rename failed.
    static QString setAside(const QString &path, const QString &label, const QDateTime &now);
};
