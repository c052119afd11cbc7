/*
 * Maps the controller's state and standby flag to a symbol name and a status line; the controller
 * overloads only read its state and pass it to the plain ones.
 */
#include "App/MenuBarStatus.h"

#include "App/SessionController.h"

QString MenuBarStatus::symbol(SessionState state, bool standby)
{
    switch (state) {
    case SessionState::idle: return QStringLiteral("waveform");
    case SessionState::preparing: return QStringLiteral("hourglass.circle");
    case SessionState::listening:
        return standby ? QStringLiteral("waveform.circle") : QStringLiteral("waveform.circle.fill");
    case SessionState::paused: return QStringLiteral("pause.circle.fill");
    }
    // Reached only when the state holds a value outside the enumerators; it falls back to the idle
    // symbol.
    return QStringLiteral("waveform");
}

QString MenuBarStatus::symbol(const SessionController &controller)
{
    return symbol(controller.state(), controller.standby());
}

QString MenuBarStatus::statusLine(SessionState state, bool standby, const QString &statusMessage, qsizetype lines)
{
    const QString hotKey = QString::fromLatin1(hotKeyText);
    switch (state) {
    case SessionState::idle: return QStringLiteral("空闲 · ") + hotKey + QStringLiteral(" 开始");
    case SessionState::preparing: return QStringLiteral("准备中…");
    case SessionState::paused: return QStringLiteral("已暂停 · ") + hotKey + QStringLiteral(" 继续");
    case SessionState::listening:
        if (standby)
            return QStringLiteral("低功耗待命 · 已记 %1 句").arg(lines);
        return statusMessage + QStringLiteral(" · %1 句").arg(lines);
    }
    return {};
}

QString MenuBarStatus::statusLine(const SessionController &controller)
{
    // The line count is the number of segments in the controller's store.
    return statusLine(controller.state(), controller.standby(), controller.statusMessage(),
                      controller.store()->segments().size());
}
