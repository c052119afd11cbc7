/*
 * Wraps one ConversationRow in a row that turns mouse, keyboard and context-menu input into
 * signals (tapped, contextMenuRequested, stepRequested, focused) for the list holding it, which
 * does the moving and scrolling. In select mode the row shifts its card right and paints the check
 * mark in the freed strip.
 */
#include "UI/History/HomeListRow.h"

#include "UI/History/ConversationRow.h"
#include "UI/History/HomeListRowAccessible.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/PressKeys.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The mark's side in pixels and the gap after it: 28 pixels of left margin in select mode.
constexpr int checkSize = 18;
constexpr int spacing = 10;
} // namespace

HomeListRow::HomeListRow(const SessionRecord &record, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_card = new ConversationRow(record, this);
    layout->addWidget(m_card);
    // Tab reaches the list's one row that stands for it (the list chooses), a click does not
    // take the focus: Return stays the window's after a click.
    setFocusPolicy(Qt::TabFocus);
    HomeListRowAccessible::install();
}

const SessionRecord &HomeListRow::record() const
{
    return m_card->record();
}

void HomeListRow::setRecord(const SessionRecord &record)
{
    // An equal record leaves the card untouched, so a list refresh that re-sends unchanged records
    // costs nothing.
    if (!(record == m_card->record()))
        m_card->setRecord(record);
}

void HomeListRow::setCheckMark(std::optional<bool> checked)
{
    if (checked == m_checked)
        return;
    // True only on entering or leaving select mode (nullopt to a value or back), so assistive
    // tools hear the checkable state change too, not only the checked one.
    const bool checkable = checked.has_value() != m_checked.has_value();
    m_checked = checked;
    // An engaged optional tests true whether ticked or not, so unticked rows keep the margin as
    // well.
    layout()->setContentsMargins(checked ? checkSize + spacing : 0, 0, 0, 0);
    update();
    QAccessible::State changed;
    changed.checked = true;
    changed.checkable = checkable;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QPoint HomeListRow::menuPosition() const
{
    return m_card->mapToGlobal(QPoint(14, m_card->height() / 2));
}

void HomeListRow::paintEvent(QPaintEvent *)
{
    if (!m_checked)
        return;
    QPainter painter(this);
    QColor colour = Palette::color(*m_checked ? Palette::Role::accent : Palette::Role::muted);
    // Unticked rows draw an empty circle in the muted colour at half opacity.
    if (!*m_checked)
        colour.setAlphaF(0.5f);
    const QString symbol = *m_checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    painter.drawPixmap(QPointF(0, (height() - checkSize) / 2.0),
                       Icons::pixmap(symbol, colour, checkSize, devicePixelRatioF()));
}

void HomeListRow::mousePressEvent(QMouseEvent *event)
{
    // Accepting the left press makes this row receive the release; other buttons pass on to the
    // parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HomeListRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A release dragged outside the row cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void HomeListRow::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key opens it at the card, not where the pointer happens to be.
    emit contextMenuRequested(event->reason() == QContextMenuEvent::Keyboard ? menuPosition() : event->globalPos());
}

// Accepting ShortcutOverride delivers Return and Space to this row as key presses instead of
// firing a window shortcut bound to them.
bool HomeListRow::event(QEvent *event)
{
    // Return and Space open or tick the row the keyboard is on, not the window's start.
    if (event->type() == QEvent::ShortcutOverride && PressKeys::isPress(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void HomeListRow::keyPressEvent(QKeyEvent *event)
{
    if (PressKeys::isPress(event)) {
        // Holding the key taps once, not once per repeat.
        if (!event->isAutoRepeat())
            emit tapped();
        return;
    }
    // Shift+F10 gives the menu as the menu key does (that one comes as a context menu event).
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit contextMenuRequested(menuPosition());
        return;
    }
    // Keys PressKeys::isPlain rejects, such as modified arrows, get the default handling and move
    // nothing.
    if (!PressKeys::isPlain(event))
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up: emit stepRequested(Step::previous); break;
    case Qt::Key_Down: emit stepRequested(Step::next); break;
    case Qt::Key_PageUp: emit stepRequested(Step::pageUp); break;
    case Qt::Key_PageDown: emit stepRequested(Step::pageDown); break;
    case Qt::Key_Home: emit stepRequested(Step::first); break;
    case Qt::Key_End: emit stepRequested(Step::last); break;
    default: return QWidget::keyPressEvent(event);
    }
}

void HomeListRow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repainted for the focus change; focused then lets the list make this row current and scroll
    // it into view.
    m_card->update();
    emit focused();
}

void HomeListRow::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_card->update();
}
