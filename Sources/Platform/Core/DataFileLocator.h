#pragma once

#include <QString>

// Finds a data file that scripts/setup leaves in the source tree's third_party_data/<folder>/ and
// that `cmake --install` puts in <prefix>/share/vornalis/. An installed executable takes the copy
// beside it; a build-tree executable searches upwards from its own folder, then from
// VORNALIS_SOURCE_DIR and from the working folder.
class DataFileLocator {
public:
    // Empty when no copy exists.
    static QString find(const QString &folder, const QString &fileName);
    // The same from a given executable folder.
    static QString find(const QString &folder, const QString &fileName, const QString &executableFolder);

    // The folder of the running executable, also before a QCoreApplication exists.
    static QString executableFolder();
};
