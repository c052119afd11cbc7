/*
 * Gives each state its case name; a value outside the enum's four cases gets an empty string.
 */
#include "App/SessionState.h"

QString caseName(SessionState state)
{
    switch (state) {
    case SessionState::idle: return QStringLiteral("idle");
    case SessionState::preparing: return QStringLiteral("preparing");
    case SessionState::listening: return QStringLiteral("listening");
    case SessionState::paused: return QStringLiteral("paused");
    }
    return {};
}
