#include "UI/History/HomeView.h"

#include "App/SessionController.h"
#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "UI/History/BorderlessLook.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/ConversationRow.h"
#include "UI/History/ConversationSelection.h"
#include "UI/History/ConversationText.h"
#include "UI/History/HomeListRow.h"
#include "UI/History/HomeListRowAccessible.h"
#include "UI/History/ServerModelProbe.h"
#include "UI/Main/MascotView.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/FileSavePanel.h"
#include "UI/Widgets/RoleLabel.h"
#include "UI/Widgets/SampleCard.h"
#include "UI/Widgets/SearchField.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

HomeView::HomeView(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_history(*controller.history()), m_desktop(desktop)
{
    setObjectName(QStringLiteral("homeView"));
    m_ownProbe = std::make_unique<ServerModelProbe>(settings);
    m_probe = m_ownProbe.get();
    m_dialogs = [this] { return std::unique_ptr<SaveDialog>(new FileSavePanel(window(), QStringLiteral("导出"))); };

    m_pages = new QStackedLayout(this);
    m_listScreen = new QWidget(this);
    m_listScreen->setObjectName(QStringLiteral("conversationList"));
    m_listPages = new QStackedLayout(m_listScreen);
    m_emptyState = buildEmptyState();
    m_list = buildList();
    m_listPages->addWidget(m_emptyState);
    m_listPages->addWidget(m_list);
    m_pages->addWidget(m_listScreen);

    connect(&m_history, &HistoryStore::recordsChanged, this, &HomeView::syncRows);
    connect(&controller, &SessionController::reviewRequestChanged, this, &HomeView::reviewRequested);
    connect(&controller, &SessionController::openRequestChanged, this, &HomeView::openRequested);
    auto mascotInputs = [this] {
        m_mascot->setInputs(m_controller.state(), m_controller.levelDB(), m_controller.standby());
    };
    connect(&controller, &SessionController::stateChanged, m_mascot, mascotInputs);
    connect(&controller, &SessionController::stateChanged, this, [this] {
        if (m_controller.state() != SessionState::idle)
            startAfresh();
    });
    connect(&controller, &SessionController::standbyChanged, m_mascot, mascotInputs);
    syncRows();
    updateHeader();
}

HomeView::~HomeView() = default;

ConversationDetail *HomeView::detail() const
{
    return m_detail;
}

void HomeView::setSaveDialogFactory(ConversationExport::DialogFactory factory)
{
    m_dialogs = std::move(factory);
}

void HomeView::setModelProbe(LocalModelProbe *probe)
{
    m_probe = probe ? probe : m_ownProbe.get();
}

void HomeView::setDetailSetup(std::function<void(ConversationDetail &)> setup)
{
    m_detailSetup = std::move(setup);
}

QWidget *HomeView::buildEmptyState()
{
    auto *empty = new QWidget(m_listScreen);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(empty);
    layout->setSpacing(14);
    layout->addStretch(1);
    m_mascot = new MascotView(m_controller.state(), m_controller.levelDB(), m_controller.standby(), 88, empty);
    layout->addWidget(m_mascot, 0, Qt::AlignHCenter);
    auto *hint = new RoleLabel(QStringLiteral("点「新对话」，英文原文和中文翻译会实时出现。\n结束后对话"
                                              "会保存在这里，随时回看、搜索、导出。"),
                               Typography::font(Typography::Style::callout), Palette::Role::muted, empty);
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addWidget(new SampleCard(QStringLiteral("sampleCard"), empty), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return empty;
}

QWidget *HomeView::buildList()
{
    auto *list = new QWidget(m_listScreen);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 8);
    header->setSpacing(10);
    auto *title = new RoleLabel(QStringLiteral("历史对话"), Typography::font(Typography::Style::headline),
                                Palette::Role::ink, list);
    title->setObjectName(QStringLiteral("listTitle"));
    header->addWidget(title);
    header->addStretch(1);

    m_selectButton =
        new CapsuleButton(QStringLiteral("选择"), QStringLiteral("checkmark.circle"), borderlessLook(), list);
    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    connect(m_selectButton, &QAbstractButton::clicked, this, [this] { setSelectMode(true); });
    m_searchField = new SearchField(list);
    m_searchField->setFixedWidth(180);
    m_searchField->setFont(Typography::font(Typography::Style::body, Typography::Design::plain));
    connect(m_searchField, &QLineEdit::textChanged, this, &HomeView::setQuery);

    m_selectAllButton = new CapsuleButton(QStringLiteral("全选"), QString(), borderlessLook(), list);
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    connect(m_selectAllButton, &QAbstractButton::clicked, this, [this] {
        m_checkedIDs = ConversationSelection::afterSelectAll(m_checkedIDs, filtered());
        updateChecks();
    });
    m_copyButton = new QPushButton(list);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    m_copyButton->setFont(Typography::font(Typography::Style::callout));
    connect(m_copyButton, &QPushButton::clicked, this, &HomeView::copyChecked);
    m_doneButton = new CapsuleButton(QStringLiteral("完成"), QString(), borderlessLook(), list);
    m_doneButton->setObjectName(QStringLiteral("doneButton"));
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] { setSelectMode(false); });
    for (QWidget *widget : {static_cast<QWidget *>(m_selectButton), static_cast<QWidget *>(m_searchField),
                            static_cast<QWidget *>(m_selectAllButton), static_cast<QWidget *>(m_copyButton),
                            static_cast<QWidget *>(m_doneButton)})
        header->addWidget(widget);
    column->addLayout(header);

    m_scroll = new QScrollArea(list);
    m_scroll->setObjectName(QStringLiteral("listScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes to the cards themselves, which scroll into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Read as a list from the start, before the first card is made.
    HomeListRowAccessible::install();
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("conversationRows"));
    rows->setAccessibleName(QStringLiteral("历史对话"));
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(20, 0, 20, 16);
    m_rowsLayout->setSpacing(8);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(rows);
    // The canvas shows through.
    rows->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    return list;
}

void HomeView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    if (m_searchField->text() != query)
        m_searchField->setText(query);
    applyFilter();
}

QList<SessionRecord> HomeView::filtered() const
{
    return ConversationSelection::filtered(m_history.records(), m_query);
}

QList<HomeListRow *> HomeView::shownRows() const
{
    QList<HomeListRow *> shown;
    for (HomeListRow *row : m_order) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

void HomeView::syncRows()
{
    const QList<SessionRecord> &records = m_history.records();
    QHash<QUuid, HomeListRow *> kept;
    QList<HomeListRow *> order;
    order.reserve(records.size());
    for (const SessionRecord &record : records) {
        HomeListRow *row = m_rows.take(record.id);
        if (row) {
            row->setRecord(record);
        } else {
            row = new HomeListRow(record);
            const QUuid id = record.id;
            connect(row, &HomeListRow::tapped, this, [this, id] { tap(id); });
            connect(row, &HomeListRow::contextMenuRequested, this,
                    [this, id](const QPoint &pos) { showContextMenu(id, pos); });
            connect(row, &HomeListRow::stepRequested, this, [this, row](HomeListRow::Step to) {
                const int page = std::max(1, m_scroll->viewport()->height() / std::max(1, row->height() + 8));
                switch (to) {
                case HomeListRow::Step::previous: step(row, -1); break;
                case HomeListRow::Step::next: step(row, 1); break;
                case HomeListRow::Step::pageUp: step(row, -page); break;
                case HomeListRow::Step::pageDown: step(row, page); break;
                case HomeListRow::Step::first: step(row, -int(m_order.size())); break;
                case HomeListRow::Step::last: step(row, int(m_order.size())); break;
                }
            });
            connect(row, &HomeListRow::focused, this, [this, row] {
                setTabStop(row);
                m_scroll->ensureWidgetVisible(row, 0, 8);
            });
            row->setFocusPolicy(Qt::NoFocus);
        }
        kept.insert(record.id, row);
        order.append(row);
    }
    // A row deleted under the keyboard hands it to the row that takes its place.
    int focusedGone = -1;
    for (HomeListRow *row : std::as_const(m_rows)) {
        if (row->hasFocus())
            focusedGone = int(m_order.indexOf(row));
    }
    qDeleteAll(m_rows);
    m_rows = kept;
    if (order != m_order) {
        for (HomeListRow *row : order)
            m_rowsLayout->removeWidget(row);
        for (qsizetype i = 0; i < order.size(); ++i)
            m_rowsLayout->insertWidget(int(i), order[i]);
        m_order = order;
        // A new conversation on top: the keyboard enters the list there, unless it is in the list.
        if (m_tabStop && !m_tabStop->hasFocus())
            setTabStop(nullptr);
    }
    m_listPages->setCurrentWidget(records.isEmpty() ? m_emptyState : m_list);
    applyFilter();
    updateChecks();
    if (focusedGone >= 0 && m_tabStop) {
        const QList<HomeListRow *> shown = shownRows();
        if (!shown.isEmpty())
            setTabStop(shown.at(std::min<qsizetype>(focusedGone, shown.size() - 1)));
        m_tabStop->setFocus(Qt::OtherFocusReason);
    }
}

void HomeView::setTabStop(HomeListRow *row)
{
    if (row == m_tabStop)
        return;
    if (m_tabStop)
        m_tabStop->setFocusPolicy(Qt::NoFocus);
    m_tabStop = row;
    if (row)
        row->setFocusPolicy(Qt::TabFocus);
}

void HomeView::keepTabStop()
{
    // The Tab stop stays on a row that shows; else the first that does.
    if (m_tabStop && !m_tabStop->isHidden() && m_order.contains(m_tabStop))
        return;
    const QList<HomeListRow *> shown = shownRows();
    setTabStop(shown.isEmpty() ? nullptr : shown.first());
}

void HomeView::step(HomeListRow *from, int step)
{
    const QList<HomeListRow *> shown = shownRows();
    const qsizetype at = shown.indexOf(from);
    if (at < 0 || shown.isEmpty())
        return;
    HomeListRow *to = shown.at(std::clamp<qsizetype>(at + step, 0, shown.size() - 1));
    setTabStop(to);
    to->setFocus(Qt::TabFocusReason);
}

void HomeView::applyFilter()
{
    QSet<QUuid> shown;
    for (const SessionRecord &record : filtered())
        shown.insert(record.id);
    for (HomeListRow *row : std::as_const(m_order))
        row->setHidden(!shown.contains(row->record().id));
    keepTabStop();
    updateHeader();
}

void HomeView::updateHeader()
{
    m_selectButton->setVisible(!m_selectMode);
    m_searchField->setVisible(!m_selectMode);
    m_selectAllButton->setVisible(m_selectMode);
    m_copyButton->setVisible(m_selectMode);
    m_doneButton->setVisible(m_selectMode);
    if (!m_selectMode)
        return;
    qsizetype visible = 0;
    for (const SessionRecord &record : m_history.records())
        visible += record.matches(m_query) ? 1 : 0;
    m_selectAllButton->setText(ConversationSelection::selectAllTitle(m_checkedIDs.size(), visible));
    m_copyButton->setText(ConversationSelection::copyButtonTitle(m_checkedIDs.size()));
    m_copyButton->setIcon(QIcon(
        Icons::pixmap(QStringLiteral("doc.on.doc"), palette().color(QPalette::ButtonText), 13, devicePixelRatioF())));
    m_copyButton->setEnabled(!m_checkedIDs.isEmpty());
}

void HomeView::updateChecks()
{
    for (HomeListRow *row : std::as_const(m_order)) {
        row->setCheckMark(m_selectMode ? std::optional<bool>(m_checkedIDs.contains(row->record().id)) : std::nullopt);
    }
    updateHeader();
}

void HomeView::setSelectMode(bool on, QSet<QUuid> checked)
{
    m_selectMode = on;
    m_checkedIDs = on ? std::move(checked) : QSet<QUuid>();
    updateChecks();
}

void HomeView::tap(const QUuid &id)
{
    if (m_selectMode) {
        if (!m_checkedIDs.remove(id))
            m_checkedIDs.insert(id);
        updateChecks();
        return;
    }
    const int index = m_history.indexOf(id);
    if (index >= 0)
        openDetail(m_history.records().at(index));
}

void HomeView::copyChecked()
{
    copy(ConversationSelection::checkedRecords(m_history.records(), m_checkedIDs));
    setSelectMode(false);
}

void HomeView::copy(const QList<SessionRecord> &records)
{
    if (records.isEmpty())
        return;
    const QString text = HistoryStore::clipboardText(ConversationSelection::oldestFirst(records));
    QGuiApplication::clipboard()->setText(text);
    m_controller.setStatusMessage(ConversationText::copyStatus(records.size()));
    DiagnosticsLog::shared().log(ConversationText::copyLogLine(records.size(), ConversationText::characterCount(text)));
}

QMenu *HomeView::contextMenu(const SessionRecord &record, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowMenu"));
    const QColor ink = menu->palette().color(QPalette::WindowText);
    auto icon = [&](const char *symbol) {
        return QIcon(Icons::pixmap(QLatin1String(symbol), ink, 14, devicePixelRatioF()));
    };
    const QUuid id = record.id;
    QPointer<HomeView> self(this);
    menu->addAction(icon("doc.on.doc"), QStringLiteral("复制这段对话"), this, [this, id] {
        const int index = m_history.indexOf(id);
        if (index >= 0)
            copy({m_history.records().at(index)});
    });
    menu->addAction(icon("checkmark.circle"), QStringLiteral("选择多段…"), this,
                    [this, id] { setSelectMode(true, {id}); });
    menu->addSeparator();
    menu->addAction(icon("trash"), QStringLiteral("删除"), this, [this, id] {
        const int index = m_history.indexOf(id);
        if (index >= 0)
            m_history.remove(m_history.records().at(index));
    });
    return menu;
}

void HomeView::showContextMenu(const QUuid &id, const QPoint &globalPos)
{
    const int index = m_history.indexOf(id);
    if (index < 0)
        return;
    QMenu *menu = contextMenu(m_history.records().at(index), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void HomeView::openDetail(const SessionRecord &record)
{
    closeDetail();
    m_selected = record;
    auto *detail = new ConversationDetail(
        record, m_history, m_controller.vocab(), m_openInReview, m_openTab, m_desktop,
        [self = QPointer<HomeView>(this)] {
            if (self)
                self->back();
        },
        this);
    detail->setSaveDialogFactory(m_dialogs);
    detail->setModelProbe(m_probe);
    if (m_detailSetup)
        m_detailSetup(*detail);
    m_detail = detail;
    const bool keyboard = m_listScreen->isAncestorOf(QApplication::focusWidget());
    m_pages->addWidget(detail);
    m_pages->setCurrentWidget(detail);
    // Opened from the keyboard: the keyboard goes on in the conversation, at its first control.
    if (keyboard)
        detail->focusFirst();
}

void HomeView::closeDetail()
{
    m_selected.reset();
    if (m_detail) {
        ConversationDetail *detail = m_detail;
        m_pages->removeWidget(detail);
        detail->hide();
        detail->deleteLater();
        m_detail = nullptr;
    }
    m_pages->setCurrentWidget(m_listScreen);
}

void HomeView::back()
{
    // Left with the keyboard: it comes back to the card of the conversation just read.
    const bool keyboard = m_detail && m_detail->isAncestorOf(QApplication::focusWidget());
    const std::optional<QUuid> read = m_selected ? std::optional(m_selected->id) : std::nullopt;
    leaveDetail();
    if (keyboard) {
        HomeListRow *row = read ? m_rows.value(*read) : nullptr;
        if (row && !row->isHidden())
            setTabStop(row);
        if (m_tabStop)
            m_tabStop->setFocus(Qt::TabFocusReason);
    }
}

void HomeView::leaveDetail()
{
    closeDetail();
    m_openInReview = false;
    m_openTab = QStringLiteral("readback");
}

void HomeView::startAfresh()
{
    leaveDetail();
    setSelectMode(false);
    setQuery(QString());
    m_scroll->verticalScrollBar()->setValue(0);
}

void HomeView::reviewRequested()
{
    if (!isVisible() || m_history.records().isEmpty())
        return;
    const SessionRecord newest = m_history.records().first();
    closeDetail();
    QTimer::singleShot(0, this, [this, newest] {
        m_openInReview = true;
        openDetail(newest);
    });
}

void HomeView::openRequested()
{
    if (!isVisible() || m_history.records().isEmpty())
        return;
    const SessionRecord newest = m_history.records().first();
    closeDetail();
    QTimer::singleShot(0, this, [this, newest] {
        // The request as it is now: a second request before this ran wins.
        const QString tab = m_controller.openRequest().tab;
        m_openInReview = tab == QLatin1String("review");
        m_openTab = tab;
        openDetail(newest);
    });
}

void HomeView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The copy button's symbol follows the appearance.
    if (event->type() == QEvent::ApplicationPaletteChange)
        updateHeader();
}

void HomeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
}
