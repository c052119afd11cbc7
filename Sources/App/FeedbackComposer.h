#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class DesktopLinks;
class SessionController;

// The feedback action: writes the diagnostics report to a file of the user's own, shows it in the
// file manager and opens a mail draft to the support address that asks for it as an attachment.
// Opens no window of its own; a report that cannot be written is said through the desktop's
// notice in place of showing it, and the draft still opens.
class FeedbackComposer {
public:
    static constexpr auto reportFileName = "Vornalis诊断报告.txt";

    // The report file: in the user's private runtime folder, which no other user can read.
    static QString reportPath();
    // "mailto:" the support address, with the subject and the body of the draft.
    static QUrl mailLink();
    // The build's support address.
    static QString supportAddress();

    // With the controller's diagnostics report.
    static void compose(const SessionController &controller, DesktopLinks &desktop);
    // `report` gives the diagnostics report text.
    static void compose(const std::function<QString()> &report, DesktopLinks &desktop);
};
