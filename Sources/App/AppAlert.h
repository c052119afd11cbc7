#pragma once

#include "Platform/Desktop/SettingsPane.h"

#include <QMetaType>
#include <QString>

#include <optional>

// A problem shown to the user in the main window's banner.
struct AppAlert {
    QString message;                          // Simplified Chinese
    std::optional<SettingsPane> settingsPane; // the settings the banner's button opens, if any

    bool operator==(const AppAlert &) const = default;
};

Q_DECLARE_METATYPE(AppAlert)
Q_DECLARE_METATYPE(std::optional<AppAlert>)
