#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that anyone could have put in place of ours: opened without blocking (a pipe
// would wait for ever), accepted only when it is a regular file (a link to /dev/zero never ends),
// and only up to a size limit for its kind.
class BoundedFile {
public:
    enum class Status { read, missing, notRegular, tooLarge, failed };
    struct Result {
        Status status = Status::failed;
        QByteArray data; // the whole file when `status` is `read`
    };

    static Result read(const QString &path, qint64 maxBytes);
};
