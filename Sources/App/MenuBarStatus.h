#pragma once

#include "App/SessionState.h"

#include <QString>

class SessionController;

// What the menu-bar item shows of the controller: its icon's symbol and its status line.
// Free of widgets so the texts can be checked without a tray.
class MenuBarStatus {
public:
    // How the global hot key is written in menus and status texts.
    static constexpr auto hotKeyText = "Super+Alt+L";

    // One of "waveform", "hourglass.circle", "waveform.circle", "waveform.circle.fill",
    // "pause.circle.fill".
    static QString symbol(SessionState state, bool standby);
    static QString symbol(const SessionController &controller);

    // `lines` is the number of finished lines of the live transcript.
    static QString statusLine(SessionState state, bool standby, const QString &statusMessage, qsizetype lines);
    static QString statusLine(const SessionController &controller);
};
