#pragma once

#include <QByteArray>
#include <QString>

// Folders readable by the user only (0700) and files restricted to the user (0600).
class PrivateStore {
public:
    // Creates the folder and any missing parents, each 0700, then restricts the folder itself to
    // 0700 again (it may have existed). False when the path is not a folder afterwards (something
    // else has the name); nothing that is not a folder is ever touched.
    static bool makeDirectory(const QString &path);
    // Sets the file's permissions to 0600. Errors are ignored.
    static void protect(const QString &path);
    // Writes the whole file through an owner-only temporary file in the same folder that is then
    // renamed over it, so a crash leaves either the old or the new content, never a mix, and the
    // file is never readable by others. False when anything failed; the old file then stays.
    static bool writeAtomically(const QString &path, const QByteArray &data);
    // Whether a file can be created in the folder now: one is made and removed again, since a
    // folder's mode says nothing of a read-only mount, and nothing to root.
    static bool canCreateFilesIn(const QString &folder);
};
