#pragma once

#include <QString>

// Where the application keeps its data: the user's data folder plus "Vornalis", or
// "Vornalis-Dev" for a build whose identifier ends in ".dev". Callers compute it each time.
class DataRoot {
public:
    static QString path();
    // The folder name for a bundle identifier; the ".dev" suffix is case-sensitive.
    static QString folderName(const QString &bundleIdentifier);
};
