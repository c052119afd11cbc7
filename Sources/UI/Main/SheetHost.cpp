/*
 * Opens window-modal dialogs one at a time, each driven by a boolean flag on the
 * SessionController. access() maps each Sheet to the controller's getter, setter and change signal
 * through member pointers, so the host can read and write every flag the same way. The constructor
 * installs a factory for each sheet and subscribes to every change signal. flagChanged either
 * closes the current sheet when its flag drops or calls showNext, which creates the first flagged
 * sheet in enum order. A closing dialog clears its flag, emits sheetClosed and queues showNext, so
 * a waiting sheet opens afterwards.
 */
#include "UI/Main/SheetHost.h"

#include "App/SessionController.h"
#include "UI/PlaceholderSheet.h"

#include <algorithm>

namespace {

// Member pointers into the controller for one sheet's flag: reading it, writing it, and the signal
// that announces a change.
struct FlagAccess {
    bool (SessionController::*get)() const;
    void (SessionController::*set)(bool);
    void (SessionController::*changed)();
};

FlagAccess access(SheetHost::Sheet sheet)
{
    using C = SessionController;
    switch (sheet) {
    case SheetHost::Sheet::diagnostics:
        return {&C::showDiagnostics, &C::setShowDiagnostics, &C::showDiagnosticsChanged};
    case SheetHost::Sheet::history: return {&C::showHistory, &C::setShowHistory, &C::showHistoryChanged};
    case SheetHost::Sheet::glossary: return {&C::showGlossary, &C::setShowGlossary, &C::showGlossaryChanged};
    case SheetHost::Sheet::onboarding: return {&C::showOnboarding, &C::setShowOnboarding, &C::showOnboardingChanged};
    case SheetHost::Sheet::vocab: return {&C::showVocab, &C::setShowVocab, &C::showVocabChanged};
    case SheetHost::Sheet::help: return {&C::showHelp, &C::setShowHelp, &C::showHelpChanged};
    case SheetHost::Sheet::privacy: return {&C::showPrivacy, &C::setShowPrivacy, &C::showPrivacyChanged};
    }
    // Reached only for a value outside the enum's seven cases; all three pointers are then null.
    return {};
}

SheetHost::Factory placeholder(const QString &title, const QString &text)
{
    // Title and text are captured by value, so the factory keeps its own copies after the caller's
    // strings are gone.
    return [title, text](QWidget *parent) { return new PlaceholderSheet(title, text, parent); };
}

} // namespace

SheetHost::SheetHost(SessionController &controller, QWidget *window)
    : QObject(window), m_controller(controller), m_window(window)
{
    setFactory(Sheet::diagnostics, placeholder(QStringLiteral("运行状况"), QStringLiteral("运行状况面板即将提供。")));
    setFactory(Sheet::history, placeholder(QStringLiteral("历史"), QStringLiteral("历史记录即将提供。")));
    setFactory(Sheet::glossary, placeholder(QStringLiteral("词库"), QStringLiteral("词库即将提供。")));
    setFactory(Sheet::onboarding, [this](QWidget *parent) {
        // The page is read each time the sheet opens, not when the factory is set. Clamping to
        // 0..2 keeps the text between "page 1 of 3" and "page 3 of 3"; for example, a page of 5
        // shows page 3.
        const int page = std::clamp(m_controller.onboardingPage(), 0, 2);
        return new PlaceholderSheet(QStringLiteral("新手引导"), QStringLiteral("第 %1 页（共 3 页）").arg(page + 1),
                                    parent);
    });
    setFactory(Sheet::vocab, placeholder(QStringLiteral("生词本"), QStringLiteral("生词本即将提供。")));
    setFactory(Sheet::help, placeholder(QStringLiteral("使用指南"), QStringLiteral("使用指南即将提供。")));
    setFactory(Sheet::privacy, placeholder(QStringLiteral("隐私政策"),
                                           QStringLiteral("识别和翻译全部在这台电脑上完成，声音和文字不上传。")));
    // Casts 0 to 6 into Sheet, so sheetCount must match the enum's seven values.
    for (int i = 0; i < sheetCount; ++i) {
        const Sheet sheet = Sheet(i);
        connect(&controller, access(sheet).changed, this, [this, sheet] { flagChanged(sheet); });
    }
}

void SheetHost::setFactory(Sheet sheet, Factory factory)
{
    m_factories[size_t(sheet)] = std::move(factory);
}

std::optional<SheetHost::Sheet> SheetHost::currentSheet() const
{
    if (!m_current)
        return std::nullopt;
    return m_currentSheet;
}

bool SheetHost::flag(Sheet sheet) const
{
    return (m_controller.*access(sheet).get)();
}

void SheetHost::setFlag(Sheet sheet, bool value)
{
    (m_controller.*access(sheet).set)(value);
}

void SheetHost::flagChanged(Sheet sheet)
{
    // Only the shown sheet's own flag going false closes it. Any other change, including a flag
    // going true, tries showNext, which returns at once while a sheet is showing.
    if (m_current && m_currentSheet == sheet && !flag(sheet)) {
        // The flag went false from elsewhere: the sheet closes (its finished handler does the rest).
        m_current->close();
        return;
    }
    showNext();
}

void SheetHost::showNext()
{
    if (m_current)
        return;
    for (int i = 0; i < sheetCount; ++i) {
        const Sheet sheet = Sheet(i);
        if (!flag(sheet))
            continue;
        // A child of the top-level window: the snapshot and window modality look there.
        QDialog *dialog = m_factories[size_t(sheet)](m_window->window());
        // Qt deletes the dialog once it closes; because m_current is a QPointer, it then reads
        // null instead of dangling.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_current = dialog;
        m_currentSheet = sheet;
        connect(dialog, &QDialog::finished, this, [this, sheet, dialog] {
            // Forgets the current sheet only if it is still this dialog.
            if (m_current == dialog)
                m_current = nullptr;
            setFlag(sheet, false);
            emit sheetClosed(sheet);
            // Whatever waits opens next, from the event loop, once this sheet is gone.
            QMetaObject::invokeMethod(this, &SheetHost::showNext, Qt::QueuedConnection);
        });
        // open() shows the dialog window-modal and returns at once; the early return stops the
        // loop so that only one sheet shows.
        dialog->open();
        return;
    }
}
