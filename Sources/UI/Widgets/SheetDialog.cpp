#include "UI/Widgets/SheetDialog.h"

#include "UI/Widgets/WindowPlacement.h"

#include <QEvent>
#include <QPushButton>

SheetDialog::SheetDialog(const QString &title, QSize size, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
}

void SheetDialog::setVisible(bool visible)
{
    // Left to Qt, a dialog stands 40 above the centre (room for a title bar it guesses) wherever
    // it cannot measure the window manager's frames.
    if (visible && !isVisible()) {
        // A sheet opened as its window first shows (the onboarding of a first launch) would stay
        // where the window was before the window manager framed it, a title bar too high.
        QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
        if (window && window != m_followed) {
            if (m_followed)
                m_followed->removeEventFilter(this);
            m_followed = window;
            window->installEventFilter(this);
        }
        m_offset = {};
        place();
    }
    QDialog::setVisible(visible);
}

void SheetDialog::place()
{
    WindowPlacement::centre(*this, m_offset);
    m_placed = geometry();
    m_windowAt = m_followed ? m_followed->geometry() : QRect();
}

bool SheetDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_followed && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // Not where it was put: the user dragged it, and it keeps that place beside its window.
        if (geometry() != m_placed)
            m_offset = geometry().center() - m_windowAt.center();
        place();
    }
    return QDialog::eventFilter(watched, event);
}

QPushButton *SheetDialog::makeCloseButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setDefault(true);
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}
