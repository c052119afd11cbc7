/*
 * Pure string builders for the toolbar and the status bar; each takes only the values it needs and
 * keeps no state.
 */
#include "UI/Main/StatusText.h"

#include <cmath>

QString StatusText::waitingTranslations(int waiting)
{
    return waiting > 0 ? QStringLiteral(" · %1 句待翻译").arg(waiting) : QString();
}

QString StatusText::statusPhrase(SessionState state, AudioSource source, bool standby, bool recognitionActive,
                                 const QString &statusMessage)
{
    switch (state) {
    case SessionState::idle:
    // Idle and preparing pass the controller's message through unchanged, even when it is empty.
    case SessionState::preparing: return statusMessage;
    case SessionState::paused: return QStringLiteral("已暂停 · 空格继续");
    case SessionState::listening: break;
    }
    QString phrase;
    switch (source) {
    case AudioSource::microphone: phrase = QStringLiteral("聆听中 · 你"); break;
    case AudioSource::system: phrase = QStringLiteral("聆听中 · 电脑"); break;
    case AudioSource::both: phrase = QStringLiteral("聆听中 · 你 + 电脑"); break;
    }
    // Standby takes precedence over recognition: a listening session in standby reads "低功耗待命" even
    // while recognition is active.
    if (standby)
        phrase += QStringLiteral(" · 低功耗待命");
    else if (recognitionActive)
        phrase += QStringLiteral(" · 记录中");
    else
        phrase += QStringLiteral(" · 等待声音");
    return phrase;
}

QString StatusText::timeString(double elapsed)
{
    // NaN or infinity counts as zero. The fraction is dropped, so 125.9 becomes 125 and shows as
    // "2:05".
    const qint64 whole = std::isfinite(elapsed) ? qint64(std::trunc(elapsed)) : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString StatusText::listenedLine(double elapsed, qsizetype lines)
{
    return timeString(elapsed) + QStringLiteral(" · 记下 ") + QString::number(lines) + QStringLiteral(" 句");
}

QString StatusText::downloadText(double progress)
{
    // 0.427 × 100 = 42.7, which truncates to 42. Nothing clamps the value, so 1.0 shows 100.
    return QStringLiteral("准备中 ") + QString::number(qint64(std::trunc(progress * 100))) + QStringLiteral("%");
}

StatusText::ToolbarStatus StatusText::toolbarStatus(SessionState state, std::optional<double> downloadProgress,
                                                    const QString &statusMessage)
{
    // A running download takes precedence over every state, listening included.
    if (downloadProgress)
        return {downloadProgress, downloadText(*downloadProgress)};
    if (state == SessionState::idle || state == SessionState::preparing)
        return {std::nullopt, statusMessage};
    return {};
}
