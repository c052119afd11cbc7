#pragma once

#include <QIcon>
#include <QString>

// The application's own drawings for the symbol names the views use ("waveform",
// "pause.circle.fill", ...). An unknown name gives an empty icon.
class SymbolIcon {
public:
    static QIcon icon(const QString &name);
    static bool exists(const QString &name);
};
