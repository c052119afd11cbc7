#include "UI/History/HomeCardList.h"

#include "UI/History/ConversationRow.h"
#include "UI/History/HomeListRowAccessible.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScrollBar>

#include <algorithm>

namespace {

// At the sides of the column, between two cards and under the last.
constexpr int kSide = 20;
constexpr int kGap = 8;
constexpr int kBottom = 16;
// Cards built beyond the visible ones, above and below, so a small scroll finds them ready.
constexpr int kMarginRows = 3;
// How far from the view's edges a card the keyboard reaches shows.
constexpr int kRoom = 8;

} // namespace

HomeCardList::HomeCardList(QWidget *parent) : QAbstractScrollArea(parent), m_column({0, kGap, kBottom})
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes to the cards themselves, which scroll into view.
    setFocusPolicy(Qt::NoFocus);
    // The canvas shows through.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    // Read as a list from the start, before the first card is made.
    HomeListRowAccessible::install();
}

HomeCardList::~HomeCardList()
{
    // The cards go after this list has stopped being one: their signals find it no more.
    for (HomeListRow *card : std::as_const(m_cards))
        card->disconnect(this);
}

void HomeCardList::setRecords(const QList<SessionRecord> &records)
{
    // A card that goes while it holds the keyboard hands it to the card that takes its place.
    auto *focused = qobject_cast<HomeListRow *>(QApplication::focusWidget());
    const int focusedRow = focused && m_cards.value(focused->record().id) == focused ? rowOf(focused->record().id) : -1;

    m_records = records;
    m_rows.clear();
    m_rows.reserve(m_records.size());
    for (int row = 0; row < rowCount(); ++row)
        m_rows.insert(m_records.at(row).id, row);
    const int height = ConversationRow::cardHeight();
    m_column.reset(rowCount(), [height](int) { return height; });
    // The Tab stop stays on a card that shows; else it is the first.
    if (!m_rows.contains(m_current))
        m_current = QUuid();

    QList<HomeListRow *> gone;
    for (auto entry = m_cards.begin(); entry != m_cards.end();) {
        const int row = rowOf(entry.key());
        if (row >= 0) {
            entry.value()->setRecord(m_records.at(row));
            ++entry;
            continue;
        }
        gone << entry.value();
        entry = m_cards.erase(entry);
    }
    layoutVisible();
    if (focusedRow >= 0 && gone.contains(focused) && rowCount() > 0) {
        if (HomeListRow *next = showRow(std::min(focusedRow, rowCount() - 1))) {
            setCurrent(next->record().id);
            next->setFocus(Qt::OtherFocusReason);
        }
    }
    // Deleted later: one of them may be sending the signal that changed the list.
    for (HomeListRow *card : std::as_const(gone)) {
        card->hide();
        card->deleteLater();
    }
}

std::optional<bool> HomeCardList::checkOf(const QUuid &id) const
{
    return m_checked ? std::optional<bool>(m_checked->contains(id)) : std::nullopt;
}

void HomeCardList::setChecks(const std::optional<QSet<QUuid>> &checked)
{
    m_checked = checked;
    for (auto entry = m_cards.cbegin(); entry != m_cards.cend(); ++entry)
        entry.value()->setCheckMark(checkOf(entry.key()));
}

void HomeCardList::setCurrent(const QUuid &id)
{
    m_current = m_rows.contains(id) ? id : QUuid();
    layoutVisible();
}

QList<HomeListRow *> HomeCardList::cards() const
{
    QList<HomeListRow *> built = m_cards.values();
    std::sort(built.begin(), built.end(), [this](const HomeListRow *a, const HomeListRow *b) {
        return rowOf(a->record().id) < rowOf(b->record().id);
    });
    return built;
}

HomeListRow *HomeCardList::showRow(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (isVisible())
        ensureVisible(row);
    return m_cards.value(m_records.at(row).id);
}

std::pair<int, int> HomeCardList::rowsInView() const
{
    if (!isVisible())
        return {0, -1};
    return m_column.rowsIn(verticalScrollBar()->value(), viewport()->height());
}

void HomeCardList::scrollToTop()
{
    m_column.setAnchor(0, 0);
    verticalScrollBar()->setValue(0);
    layoutVisible();
}

HomeListRow *HomeCardList::build(int row)
{
    const SessionRecord &record = m_records.at(row);
    HomeListRow *card = m_cards.value(record.id);
    if (card)
        return card;
    card = new HomeListRow(record, viewport());
    card->setFocusPolicy(Qt::NoFocus);
    card->setCheckMark(checkOf(record.id));
    const QUuid id = record.id;
    connect(card, &HomeListRow::tapped, this, [this, id] { emit tapped(id); });
    connect(card, &HomeListRow::contextMenuRequested, this,
            [this, id](const QPoint &pos) { emit contextMenuRequested(id, pos); });
    connect(card, &HomeListRow::stepRequested, this, [this, card](HomeListRow::Step to) { step(card, to); });
    connect(card, &HomeListRow::focused, this, [this, id] {
        m_current = id;
        ensureVisible(rowOf(id));
    });
    m_cards.insert(id, card);
    return card;
}

void HomeCardList::layoutVisible()
{
    // A hidden list has no size to lay out at: it lays out when it shows.
    if (!isVisible() || m_laying)
        return;
    m_laying = true;
    const auto done = qScopeGuard([this] { m_laying = false; });
    QScrollBar *bar = verticalScrollBar();
    const int view = viewport()->height();
    m_column.applyTo(*bar, view);
    const qint64 value = bar->value();
    const int first = m_column.isEmpty() ? 0 : std::max(0, m_column.rowAt(value) - kMarginRows);
    const int last = m_column.isEmpty() ? -1 : std::min(rowCount() - 1, m_column.rowAt(value + view) + kMarginRows);
    const int current = m_current.isNull() ? (rowCount() > 0 ? 0 : -1) : rowOf(m_current);
    const QWidget *focus = QApplication::focusWidget();
    // A card out of reach goes, unless the keyboard is on it or enters the list there.
    for (auto entry = m_cards.begin(); entry != m_cards.end();) {
        const int row = rowOf(entry.key());
        HomeListRow *card = entry.value();
        if ((row < first || row > last) && row != current && card != focus) {
            card->hide();
            card->deleteLater();
            entry = m_cards.erase(entry);
            continue;
        }
        ++entry;
    }
    for (int row = first; row <= last; ++row)
        build(row);
    if (current >= 0)
        makeTabStop(build(current));
    const int width = std::max(1, viewport()->width() - 2 * kSide);
    for (auto entry = m_cards.cbegin(); entry != m_cards.cend(); ++entry) {
        const int row = rowOf(entry.key());
        HomeListRow *card = entry.value();
        if (row != current)
            card->setFocusPolicy(Qt::NoFocus);
        card->setGeometry(kSide, int(m_column.top(row) - value), width, m_column.height(row));
        card->show();
    }
}

void HomeCardList::makeTabStop(HomeListRow *card)
{
    if (card->focusPolicy() == Qt::TabFocus)
        return;
    // Tab reaches it, a click does not take the focus: Return stays the window's after a click.
    card->setFocusPolicy(Qt::TabFocus);
    if (m_tabAfter)
        QWidget::setTabOrder(m_tabAfter, card);
}

void HomeCardList::ensureVisible(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_column.reveal(row, kRoom, *verticalScrollBar(), viewport()->height(), [this] { layoutVisible(); });
    layoutVisible();
}

void HomeCardList::step(HomeListRow *from, HomeListRow::Step to)
{
    const int row = rowOf(from->record().id);
    if (row < 0)
        return;
    const int page = std::max(1, viewport()->height() / (ConversationRow::cardHeight() + kGap));
    int target = 0;
    switch (to) {
    case HomeListRow::Step::previous: target = row - 1; break;
    case HomeListRow::Step::next: target = row + 1; break;
    case HomeListRow::Step::pageUp: target = row - page; break;
    case HomeListRow::Step::pageDown: target = row + page; break;
    case HomeListRow::Step::first: target = 0; break;
    case HomeListRow::Step::last: target = rowCount() - 1; break;
    }
    HomeListRow *card = showRow(std::clamp(target, 0, rowCount() - 1));
    if (!card)
        return;
    setCurrent(card->record().id);
    card->setFocus(Qt::TabFocusReason);
    // The card left behind goes too, once out of reach.
    layoutVisible();
}

void HomeCardList::scrollContentsBy(int, int)
{
    if (m_column.isApplying())
        return;
    m_column.anchorAt(verticalScrollBar()->value());
    layoutVisible();
}

void HomeCardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
}

void HomeCardList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    layoutVisible();
}
