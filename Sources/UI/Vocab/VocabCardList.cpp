#include "UI/Vocab/VocabCardList.h"

#include "UI/Theme/Typography.h"
#include "UI/Vocab/VocabCard.h"
#include "UI/Vocab/VocabCardAccessible.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/PressKeys.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

using Typography::Design;
using Typography::Style;

namespace {

// Around the column and between the cards.
constexpr int kMargin = 14;
// A card's padding and the spacing of its texts.
constexpr int kPadding = 12;
constexpr int kSpacing = 4;
// Cards built beyond the visible ones, above and below, so a small scroll finds them ready.
constexpr int kMarginRows = 3;

} // namespace

VocabCardList::VocabCardList(QWidget *parent) : QAbstractScrollArea(parent), m_column({kMargin, kMargin, kMargin})
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards' buttons take the focus, not the column.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    VocabCardAccessible::install();

    QFont word = Typography::font(Style::title3, Design::rounded);
    word.setWeight(QFont::DemiBold);
    const QFontMetricsF wordMetrics(word);
    const QFontMetricsF sentence(Typography::font(Style::callout, Design::serif));
    const QFont chinese = Typography::font(Style::callout, Design::plain);
    m_wordLine = wordMetrics.height();
    m_sentenceLine = sentence.lineSpacing();
    m_sentenceCharacter = sentence.averageCharWidth();
    m_chineseLine = QFontMetricsF(chinese).lineSpacing();
    m_chineseCharacter = chinese.pixelSize();
    m_originLine = QFontMetricsF(Typography::font(Style::caption2, Design::rounded)).height();

    m_focusFollower =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
}

VocabCardList::~VocabCardList()
{
    // The cards' focus goes while they are destroyed, after this list has stopped being one.
    disconnect(m_focusFollower);
}

void VocabCardList::setItems(const QList<VocabItem> &items)
{
    // A card that goes while it holds the focus hands it to the same button of the card after it.
    QWidget *focus = QApplication::focusWidget();
    VocabCard *focused = cardOf(focus);
    const int focusedRow = focused ? rowOf(focused->id()) : -1;
    const bool onDelete = focused && focus == focused->deleteButton();
    const int anchorRow = m_column.anchorRow();
    const QUuid anchor = anchorRow < rowCount() ? m_items.at(anchorRow).id : QUuid();

    m_items.clear();
    m_rows.clear();
    m_items.reserve(items.size());
    for (const VocabItem &item : items) {
        if (m_rows.contains(item.id))
            continue; // the same identifier twice shows once
        m_rows.insert(item.id, int(m_items.size()));
        m_items.append(item);
    }
    m_measuredHeights.removeIf([this](const auto &entry) { return !m_rows.contains(entry.key()); });
    const qint64 anchorOffset = m_column.anchorOffset();
    m_column.reset(rowCount(), [this](int row) { return estimate(m_items.at(row)); });
    for (auto measured = m_measuredHeights.cbegin(); measured != m_measuredHeights.cend(); ++measured)
        m_column.setMeasured(rowOf(measured.key()), measured.value());
    // The entry at the top stays there, wherever the change moved it.
    if (const int row = rowOf(anchor); row >= 0)
        m_column.setAnchor(row, anchorOffset);

    QList<VocabCard *> gone;
    for (auto card = m_cards.begin(); card != m_cards.end();) {
        if (m_rows.contains(card.key())) {
            ++card;
            continue;
        }
        gone << card.value();
        card = m_cards.erase(card);
    }
    layoutVisible();
    if (focused && gone.contains(focused) && rowCount() > 0) {
        if (VocabCard *next = showRow(std::min(focusedRow, rowCount() - 1)))
            (onDelete ? next->deleteButton() : next->pronounceButton())->setFocus(Qt::TabFocusReason);
    }
    // Deleted later: one of them may be sending the signal that changed the book.
    for (VocabCard *card : std::as_const(gone)) {
        card->hide();
        card->deleteLater();
    }
    if (!gone.isEmpty())
        emit cardsChanged();
}

QList<VocabCard *> VocabCardList::cards() const
{
    QList<std::pair<int, VocabCard *>> built;
    built.reserve(m_cards.size());
    for (auto card = m_cards.cbegin(); card != m_cards.cend(); ++card)
        built.append({rowOf(card.key()), card.value()});
    std::sort(built.begin(), built.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<VocabCard *> shown;
    shown.reserve(built.size());
    for (const auto &[row, card] : std::as_const(built))
        shown << card;
    return shown;
}

VocabCard *VocabCardList::showRow(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (isVisible())
        ensureVisible(row);
    return m_cards.value(m_items.at(row).id);
}

qreal VocabCardList::contentWidth() const
{
    return std::max(1, viewport()->width() - 2 * kMargin);
}

int VocabCardList::estimate(const VocabItem &item) const
{
    const qreal inner = std::max<qreal>(1, contentWidth() - 2 * kPadding);
    const auto lines = [inner](const QString &text, qreal character) {
        return std::max<qreal>(1, std::ceil(qreal(text.size()) * character / inner));
    };
    qreal height = 2 * kPadding + m_wordLine + kSpacing + lines(item.sentenceEN, m_sentenceCharacter) * m_sentenceLine
                   + kSpacing + m_originLine;
    if (item.sentenceZH)
        height += kSpacing + lines(*item.sentenceZH, m_chineseCharacter) * m_chineseLine;
    return int(std::ceil(height));
}

VocabCard *VocabCardList::build(int row)
{
    const VocabItem &item = m_items.at(row);
    VocabCard *card = m_cards.value(item.id);
    if (!card) {
        card = new VocabCard(item, viewport());
        connect(card, &VocabCard::pronounceRequested, this, &VocabCardList::pronounceRequested);
        connect(card, &VocabCard::deleteRequested, this, &VocabCardList::deleteRequested);
        connect(card, &VocabCard::stepRequested, this, [this, card](int by) { step(card, by); });
        m_cards.insert(item.id, card);
        m_builtChanged = true;
    }
    return card;
}

void VocabCardList::measure(int row)
{
    if (m_column.isMeasured(row))
        return;
    VocabCard *card = build(row);
    const int height = card->heightForWidth(int(m_width));
    const int measured = height > 0 ? height : card->sizeHint().height();
    m_measuredHeights.insert(m_items.at(row).id, measured);
    m_column.setMeasured(row, measured);
}

void VocabCardList::layoutVisible()
{
    // A hidden list has no width to measure at yet: it lays out when it shows.
    if (!isVisible() || m_laying)
        return;
    m_laying = true;
    const auto done = qScopeGuard([this] { m_laying = false; });
    if (m_width != contentWidth()) {
        m_width = contentWidth();
        m_measuredHeights.clear();
        m_column.reset(rowCount(), [this](int row) { return estimate(m_items.at(row)); });
    }
    // Measures change the rows' tops: keep the anchor row where it was and measure again until the
    // screen and the rows around it hold only measured cards.
    for (int pass = 0; pass < 4 && !m_items.isEmpty(); ++pass) {
        const qsizetype before = m_column.measuredCount();
        const qint64 value = m_column.anchoredValue();
        const int first = std::max(0, m_column.rowAt(value) - kMarginRows);
        const int last = std::min(rowCount() - 1, m_column.rowAt(value + viewport()->height()) + kMarginRows);
        for (int row = first; row <= last; ++row) {
            measure(row);
            build(row);
        }
        if (m_column.measuredCount() == before)
            break;
    }
    m_column.applyTo(*verticalScrollBar(), viewport()->height());
    place();
}

void VocabCardList::place()
{
    const qint64 value = verticalScrollBar()->value();
    const int first = m_items.isEmpty() ? 0 : std::max(0, m_column.rowAt(value) - kMarginRows);
    const int last =
        m_items.isEmpty() ? -1 : std::min(rowCount() - 1, m_column.rowAt(value + viewport()->height()) + kMarginRows);
    const VocabCard *focused = cardOf(QApplication::focusWidget());
    for (auto entry = m_cards.begin(); entry != m_cards.end();) {
        VocabCard *card = entry.value();
        const int row = rowOf(entry.key());
        // A card out of reach goes, unless it holds the focus.
        if ((row < first || row > last) && card != focused) {
            card->hide();
            card->deleteLater();
            entry = m_cards.erase(entry);
            m_builtChanged = true;
            continue;
        }
        card->setGeometry(kMargin, int(m_column.top(row) - value), int(m_width), m_column.height(row));
        card->show();
        ++entry;
    }
    if (m_builtChanged) {
        m_builtChanged = false;
        chainTabs();
        emit cardsChanged();
    }
}

void VocabCardList::chainTabs()
{
    // Cards are built as they come near, in any order: Tab goes through them in book order.
    QWidget *previous = nullptr;
    for (VocabCard *card : cards()) {
        if (previous)
            QWidget::setTabOrder(previous, card->pronounceButton());
        QWidget::setTabOrder(card->pronounceButton(), card->deleteButton());
        previous = card->deleteButton();
    }
}

void VocabCardList::scrollContentsBy(int, int)
{
    if (m_column.isApplying())
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    m_column.anchorAt(bar->value());
    layoutVisible();
    // Scrolled to the end, it stays there while the cards measured on the way change the range.
    for (int pass = 0; atEnd && pass < 4 && bar->value() != bar->maximum(); ++pass) {
        m_column.anchorAt(std::max<qint64>(0, m_column.total() - viewport()->height()));
        layoutVisible();
    }
}

void VocabCardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
}

void VocabCardList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    layoutVisible();
}

std::pair<int, int> VocabCardList::rowsInView() const
{
    if (!isVisible())
        return {0, -1};
    return m_column.rowsIn(verticalScrollBar()->value(), viewport()->height());
}

void VocabCardList::ensureVisible(int row)
{
    measure(row);
    m_column.reveal(row, kMargin / 2, *verticalScrollBar(), viewport()->height(), [this] { layoutVisible(); });
}

VocabCard *VocabCardList::cardOf(QWidget *widget) const
{
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    auto *card = qobject_cast<VocabCard *>(widget);
    return card && m_cards.value(card->id()) == card ? card : nullptr;
}

void VocabCardList::followFocus(QWidget *now)
{
    if (m_laying || !isVisible())
        return;
    if (VocabCard *card = cardOf(now))
        ensureVisible(rowOf(card->id()));
}

void VocabCardList::step(VocabCard *from, int by)
{
    const int row = rowOf(from->id()) + by;
    const bool onDelete = from->deleteButton()->hasFocus();
    if (VocabCard *to = showRow(row))
        (onDelete ? to->deleteButton() : to->pronounceButton())->setFocus(Qt::TabFocusReason);
}

void VocabCardList::keyPressEvent(QKeyEvent *event)
{
    // Page Up and Down on a card take the keyboard along, a screen of cards away: scrolling alone
    // would leave it on a card out of sight, which Delete would then remove.
    VocabCard *card = cardOf(QApplication::focusWidget());
    if (card && PressKeys::isPlain(event) && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const auto [first, last] = rowsInView();
        const int page = std::max(1, last - first);
        const int row = rowOf(card->id());
        step(card, std::clamp(row + (event->key() == Qt::Key_PageUp ? -page : page), 0, rowCount() - 1) - row);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}
