#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class SessionController;

// The seven sheets of the main window, each shown while its controller flag is true: a flag going
// true opens its sheet (window-modal, `open()`), closing the sheet in any way sets the flag
// false, the flag going false closes the sheet. One sheet shows at a time; flags raised while one
// shows wait and open afterwards, in the order of `Sheet`.
class SheetHost : public QObject {
    Q_OBJECT

public:
    enum class Sheet { diagnostics, history, glossary, onboarding, vocab, help, privacy };
    static constexpr int sheetCount = 7;
    using Factory = std::function<QDialog *(QWidget *parent)>;

    SheetHost(SessionController &controller, QWidget *window);

    // What a sheet shows; every sheet starts as a placeholder until its view plugs in here.
    void setFactory(Sheet sheet, Factory factory);
    // The sheet now shown, if any, and which one it is.
    QDialog *current() const { return m_current; }
    std::optional<Sheet> currentSheet() const;

signals:
    // A sheet closed (also the onboarding's, which the window answers by storing its version).
    void sheetClosed(SheetHost::Sheet sheet);

private:
    bool flag(Sheet sheet) const;
    void setFlag(Sheet sheet, bool value);
    void flagChanged(Sheet sheet);
    void showNext();

    SessionController &m_controller;
    QWidget *m_window;
    std::array<Factory, sheetCount> m_factories;
    QPointer<QDialog> m_current;
    Sheet m_currentSheet = Sheet::diagnostics;
};
