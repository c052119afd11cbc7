/*
 * Shows the history sheet: a searchable list of every stored conversation beside the detail of
 * one. The list is rebuilt from the store whenever its records change, then filtered by hiding
 * rows. The selected id is kept in `m_selection`, apart from the list, and `shown()` picks the
 * record the pane displays from the filtered records. Each change of query, selection or records
 * ends in `updateDetail`, which keeps, replaces or removes the single `RecordDetail` in the
 * stacked pane.
 */
#include "UI/History/HistoryView.h"

#include "Model/HistoryStore.h"
#include "UI/History/ConversationSelection.h"
#include "UI/History/ConversationText.h"
#include "UI/History/RecordDetail.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/EmptyState.h"
#include "UI/Widgets/FileSavePanel.h"
#include "UI/Widgets/SearchField.h"
#include "UI/Widgets/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Each list item keeps its record's id under this role, which is how clicks and filtering map rows
// back to records.
constexpr int idRole = Qt::UserRole + 1;

QWidget *sidebarRow(const SessionRecord &record)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(8, 5, 8, 5);
    column->setSpacing(3);
    QFont titleFont = Typography::font(Typography::Style::callout, Typography::Design::plain);
    titleFont.setWeight(QFont::Medium);
    auto *title = new QLabel(row);
    title->setTextFormat(Qt::PlainText);
    title->setFont(titleFont);
    QString line = record.title;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Elided to a fixed 230 px whatever the sidebar's width; the tooltip keeps the whole title,
    // newlines included.
    title->setText(QFontMetrics(titleFont).elidedText(line, Qt::ElideRight, 230));
    title->setToolTip(record.title);
    auto *summary = new SecondaryLabel(ConversationText::sheetSummary(record),
                                       Typography::font(Typography::Style::caption, Typography::Design::plain), row);
    summary->setWordWrap(false);
    column->addWidget(title);
    column->addWidget(summary);
    return row;
}

} // namespace

HistoryView::HistoryView(HistoryStore &history, DesktopLinks &desktop, QWidget *parent)
    : SheetDialog(QStringLiteral("历史"), QSize(780, 540), parent), m_history(history), m_desktop(desktop)
{
    setObjectName(QStringLiteral("historyView"));
    // The default export panel, parented to this sheet; each call makes a new one.
    m_dialogs = [this] { return std::unique_ptr<SaveDialog>(new FileSavePanel(this, QStringLiteral("导出"))); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(10, 8, 10, 8);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // The cancellation slot: Escape closes, Return stays with the search field.
    close->setAutoDefault(false);
    close->setDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    toolbar->addWidget(close);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);

    auto *splitter = new QSplitter(this);
    splitter->setChildrenCollapsible(false);
    auto *sidebar = new QWidget(splitter);
    sidebar->setMinimumWidth(220);
    auto *side = new QVBoxLayout(sidebar);
    side->setContentsMargins(8, 0, 0, 8);
    m_search = new SearchField(sidebar);
    connect(m_search, &QLineEdit::textChanged, this, &HistoryView::setQuery);
    side->addWidget(m_search);
    m_list = new QListWidget(sidebar);
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setAccessibleName(QStringLiteral("对话列表"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { select(item->data(idRole).value<QUuid>()); });
    // Follows keyboard moves too, but ignores a null current item and a hidden row.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item && !item->isHidden())
            select(item->data(idRole).value<QUuid>());
    });
    side->addWidget(m_list, 1);

    m_pane = new QStackedWidget(splitter);
    auto *empty =
        new EmptyState(QStringLiteral("还没有存档"), QStringLiteral("每次「结束」会话后自动存到这里"), m_pane);
    empty->setObjectName(QStringLiteral("emptyArchive"));
    auto *figure = new QLabel;
    figure->setPixmap(Icons::pixmap(QStringLiteral("clock.arrow.circlepath"), palette().color(QPalette::Mid), 40,
                                    devicePixelRatioF()));
    empty->setFigure(figure);
    m_empty = empty;
    m_pane->addWidget(m_empty);
    splitter->addWidget(sidebar);
    splitter->addWidget(m_pane);
    // Extra width goes to the detail pane; the sidebar starts at 260 px.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 520});
    layout->addWidget(splitter, 1);

    // Any change in the store rebuilds every row, and the first call fills the list.
    connect(&history, &HistoryStore::recordsChanged, this, &HistoryView::rebuildList);
    rebuildList();
}

HistoryView::~HistoryView() = default;

RecordDetail *HistoryView::detail() const
{
    return m_detail;
}

void HistoryView::setQuery(const QString &query)
{
    // Stops the loop: `setText` below emits `textChanged`, which calls back here with the same
    // query.
    if (query == m_query)
        return;
    m_query = query;
    if (m_search->text() != query)
        m_search->setText(query);
    applyFilter();
}

void HistoryView::select(const QUuid &id)
{
    m_selection = id;
    // Blocked so `setCurrentItem` does not emit `currentItemChanged` and call `select` again.
    const QSignalBlocker blocker(m_list);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (item->data(idRole).value<QUuid>() == id)
            m_list->setCurrentItem(item);
    }
    updateDetail();
}

QList<SessionRecord> HistoryView::filtered() const
{
    return ConversationSelection::filtered(m_history.records(), m_query);
}

std::optional<SessionRecord> HistoryView::shown() const
{
    const QList<SessionRecord> records = filtered();
    if (records.isEmpty())
        return std::nullopt;
    // A selection hidden by the query is not cleared: the first match is shown meanwhile, and
    // clearing the query brings the selected one back. Example: with B selected, a query matching
    // only A shows A, and an empty query shows B again.
    if (m_selection) {
        for (const SessionRecord &record : records) {
            if (record.id == *m_selection)
                return record;
        }
    }
    return records.first();
}

void HistoryView::rebuildList()
{
    // Blocked so clearing and refilling do not emit `currentItemChanged` and select rows on the
    // way.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const SessionRecord &record : m_history.records()) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(idRole, QVariant::fromValue(record.id));
        // The row is a widget of labels; the item itself carries what a screen reader reads.
        item->setData(Qt::AccessibleTextRole, record.title);
        item->setData(Qt::AccessibleDescriptionRole, ConversationText::sheetSummary(record));
        QWidget *row = sidebarRow(record);
        // The item takes its height from the row widget, which the list then draws in its place.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    applyFilter();
}

void HistoryView::applyFilter()
{
    QSet<QUuid> shownIds;
    for (const SessionRecord &record : filtered())
        shownIds.insert(record.id);
    const QSignalBlocker blocker(m_list);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const QUuid id = item->data(idRole).value<QUuid>();
        // Filtering only hides rows, so item widgets are not rebuilt; the highlight follows
        // `m_selection` even when that row is hidden.
        item->setHidden(!shownIds.contains(id));
        item->setSelected(m_selection == id);
    }
    updateDetail();
}

void HistoryView::updateDetail()
{
    const std::optional<SessionRecord> record = shown();
    if (!record) {
        if (m_detail) {
            m_pane->removeWidget(m_detail);
            // `deleteLater` defers the deletion to the event loop, so the widget is not destroyed
            // while a call still on the stack may be using it.
            m_detail->deleteLater();
            m_detail = nullptr;
        }
        m_pane->setCurrentWidget(m_empty);
        return;
    }
    // A record that compares equal keeps its detail and whatever state it holds; any other record
    // gets a new one.
    if (m_detail && m_detail->record() == *record) {
        m_pane->setCurrentWidget(m_detail);
        return;
    }
    if (m_detail) {
        m_pane->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = new RecordDetail(
        *record, m_history, m_desktop, [this] { return m_dialogs ? m_dialogs() : nullptr; }, m_pane);
    m_pane->addWidget(m_detail);
    m_pane->setCurrentWidget(m_detail);
}
