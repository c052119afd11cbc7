#pragma once

#include <QString>

// Who this build is: name, version and whether it is a development build.
class AppIdentity {
public:
    static QString name();        // "Vornalis"
    static QString displayName(); // "闻澜"
    static QString version();     // "0.1.0"
    // A development build keeps its own data folder, settings and automation names. The
    // executable says which it is before anything else runs; false until then.
    static bool isDevelopmentBuild();
    static void setDevelopmentBuild(bool development);
    // Reverse-domain identifier; a development build's ends in ".dev".
    static QString bundleIdentifier();
    // Organisation under which the user's settings file lives.
    static QString settingsOrganization();
};
