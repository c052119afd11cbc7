#pragma once

#include "App/SessionState.h"
#include "Model/AudioSource.h"

#include <QString>

#include <optional>

// What the main window's toolbar and status bar say, decided without widgets.
namespace StatusText {

// The status bar's phrase: the controller's status text while idle or preparing, "已暂停 · 空格继续"
// while paused, and while listening who is heard and what happens ("聆听中 · 你 + 电脑 · 等待声音").
QString statusPhrase(SessionState state, AudioSource source, bool standby, bool recognitionActive,
                     const QString &statusMessage);
// What the status bar adds while finished lines wait for their translation: " · 3 句待翻译";
// nothing when none waits.
QString waitingTranslations(int waiting);
// Listened seconds as minutes and seconds, the minutes not wrapping into hours: 3723 → "62:03".
QString timeString(double elapsed);
// "3:07 · 记下 12 句".
QString listenedLine(double elapsed, qsizetype lines);
// The toolbar's download text: "准备中 42%" for 0.427 (the fraction's part dropped).
QString downloadText(double progress);
// The toolbar's status item: the download when one runs, else the status text while idle or
// preparing, else nothing.
struct ToolbarStatus {
    std::optional<double> progress;
    QString text; // empty: no text
};
ToolbarStatus toolbarStatus(SessionState state, std::optional<double> downloadProgress, const QString &statusMessage);

} // namespace StatusText
