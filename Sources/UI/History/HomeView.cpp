/*
 * Builds the home screen: a stacked layout whose first page is the conversation list (an empty
 * state while history holds nothing, else a header with search and select-mode controls over a
 * HomeCardList) and whose later page is one ConversationDetail at a time. Store changes flow in
 * through syncRows, which refilters the cards and reapplies ticks; a tap toggles a tick in select
 * mode or else opens a detail. Controller signals reset the view when the state leaves idle and
 * open the store's first record on review or open requests. Keyboard focus is carried between list
 * and detail so a keyboard user keeps their place.
 */
#include "UI/History/HomeView.h"

#include "App/SessionController.h"
#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "UI/History/BorderlessLook.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/ConversationRow.h"
#include "UI/History/ConversationSelection.h"
#include "UI/History/ConversationText.h"
#include "UI/History/HomeCardList.h"
#include "UI/History/HomeListRow.h"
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
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

HomeView::HomeView(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_history(*controller.history()), m_desktop(desktop)
{
    setObjectName(QStringLiteral("homeView"));
    // The view owns a default probe; setModelProbe swaps in another, and a null there falls back
    // to this one, so m_probe is never null.
    m_ownProbe = std::make_unique<ServerModelProbe>(settings);
    m_probe = m_ownProbe.get();
    // Default export dialog factory; setSaveDialogFactory replaces it, and each detail opened
    // afterwards gets the factory current then.
    m_dialogs = [this] { return std::unique_ptr<SaveDialog>(new FileSavePanel(window(), QStringLiteral("导出"))); };

    m_pages = new QStackedLayout(this);
    m_listScreen = new QWidget(this);
    m_listScreen->setObjectName(QStringLiteral("conversationList"));
    m_listPages = new QStackedLayout(m_listScreen);
    // Must run before the controller connections below, which use m_mascot, created here, as their
    // context.
    m_emptyState = buildEmptyState();
    m_list = buildList();
    m_listPages->addWidget(m_emptyState);
    m_listPages->addWidget(m_list);
    m_pages->addWidget(m_listScreen);

    // Every store change goes through syncRows, also called once at the end of the constructor so
    // the first page matches the store.
    connect(&m_history, &HistoryStore::recordsChanged, this, &HomeView::syncRows);
    connect(&controller, &SessionController::reviewRequestChanged, this, &HomeView::reviewRequested);
    connect(&controller, &SessionController::openRequestChanged, this, &HomeView::openRequested);
    auto mascotInputs = [this] {
        m_mascot->setInputs(m_controller.state(), m_controller.levelDB(), m_controller.standby());
    };
    connect(&controller, &SessionController::stateChanged, m_mascot, mascotInputs);
    // Any state other than idle closes the detail, leaves select mode, clears the search and
    // scrolls the cards to the top.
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
    // Select mode swaps the header: updateHeader hides select and search and shows select-all,
    // copy and done.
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

    m_cards = new HomeCardList(list);
    m_cards->setObjectName(QStringLiteral("listScroll"));
    m_cards->setAccessibleName(QStringLiteral("历史对话"));
    // The list's Tab stop comes after the header's controls.
    m_cards->setTabAfter(m_doneButton);
    connect(m_cards, &HomeCardList::tapped, this, &HomeView::tap);
    connect(m_cards, &HomeCardList::contextMenuRequested, this, &HomeView::showContextMenu);
    column->addWidget(m_cards, 1);
    return list;
}

void HomeView::setQuery(const QString &query)
{
    // Equal queries return early, which also ends the round trip when setText below fires
    // textChanged back into this method.
    if (query == m_query)
        return;
    m_query = query;
    // Only differs when the call came from code, such as startAfresh clearing the query; typing
    // has already set the field.
    if (m_searchField->text() != query)
        m_searchField->setText(query);
    applyFilter();
}

QList<SessionRecord> HomeView::filtered() const
{
    return ConversationSelection::filtered(m_history.records(), m_query);
}

void HomeView::syncRows()
{
    const QList<SessionRecord> &records = m_history.records();
    QList<QUuid> order;
    order.reserve(records.size());
    for (const SessionRecord &record : records)
        order.append(record.id);
    // Compares ids in store order, so editing a record keeps the current card, while an insertion,
    // removal or reorder resets it.
    if (order != m_storeOrder) {
        m_storeOrder = order;
        // A new conversation on top: the keyboard enters the list there, unless it is in the list
        // (a card deleted under it hands it to the card that takes its place).
        QWidget *focus = QApplication::focusWidget();
        // When the focus is on a card of this list, setRecords hands it to the card in the same
        // row, so the Tab stop is left alone here.
        if (!(qobject_cast<HomeListRow *>(focus) && m_cards->isAncestorOf(focus)))
            m_cards->setCurrent(QUuid());
    }
    // The empty page follows the whole store, not the filter: a search that matches nothing still
    // shows the list page, with no cards.
    m_listPages->setCurrentWidget(records.isEmpty() ? m_emptyState : m_list);
    applyFilter();
    updateChecks();
}

void HomeView::applyFilter()
{
    m_cards->setRecords(filtered());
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
    // Matching records counted over the whole store with matches, for the select-all title.
    qsizetype visible = 0;
    for (const SessionRecord &record : m_history.records())
        visible += record.matches(m_query) ? 1 : 0;
    m_selectAllButton->setText(ConversationSelection::selectAllTitle(m_checkedIDs.size(), visible));
    m_copyButton->setText(ConversationSelection::copyButtonTitle(m_checkedIDs.size()));
    m_copyButton->setIcon(QIcon(
        Icons::pixmap(QStringLiteral("doc.on.doc"), palette().color(QPalette::ButtonText), 13, devicePixelRatioF())));
    // Copy stays disabled with no tick; ticks on records the search hides still count.
    m_copyButton->setEnabled(!m_checkedIDs.isEmpty());
}

void HomeView::updateChecks()
{
    // Outside select mode the cards get nullopt, which removes their marks and margins rather than
    // showing them unticked.
    m_cards->setChecks(m_selectMode ? std::optional(m_checkedIDs) : std::nullopt);
    updateHeader();
}

void HomeView::setSelectMode(bool on, QSet<QUuid> checked)
{
    m_selectMode = on;
    // Leaving select mode always drops the ticks; entering takes the given set, such as the one id
    // from the menu's select-several item.
    m_checkedIDs = on ? std::move(checked) : QSet<QUuid>();
    updateChecks();
}

void HomeView::tap(const QUuid &id)
{
    if (m_selectMode) {
        // remove returns false when the id was not ticked, so each tap flips its tick.
        if (!m_checkedIDs.remove(id))
            m_checkedIDs.insert(id);
        updateChecks();
        return;
    }
    // Looked up again by id, so the store's current record is opened rather than the card's copy.
    const int index = m_history.indexOf(id);
    if (index >= 0)
        openDetail(m_history.records().at(index));
}

void HomeView::copyChecked()
{
    copy(ConversationSelection::checkedRecords(m_history.records(), m_checkedIDs));
    // Select mode ends even when nothing was copied.
    setSelectMode(false);
}

void HomeView::copy(const QList<SessionRecord> &records)
{
    if (records.isEmpty())
        return;
    // Copied oldest first, whatever order the records came in.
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
    // Each action captures the id, not the record, and looks it up when triggered, so a record
    // removed while the menu is open does nothing.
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
    // Parented to the view and deleted on close, so each request makes a fresh menu without piling
    // them up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void HomeView::openDetail(const SessionRecord &record)
{
    // One detail page at a time: the previous one is removed and deleted before the new one is
    // made.
    closeDetail();
    m_selected = record;
    auto *detail = new ConversationDetail(
        record, m_history, m_controller.vocab(), m_openInReview, m_openTab, m_desktop,
        [self = QPointer<HomeView>(this)] {
            // The QPointer makes the callback a no-op once the view is destroyed.
            if (self)
                self->back();
        },
        this);
    detail->setSaveDialogFactory(m_dialogs);
    detail->setModelProbe(m_probe);
    if (m_detailSetup)
        m_detailSetup(*detail);
    m_detail = detail;
    // Read before the page switch, while the focus still sits in the list screen.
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
        // Deleted later, since closeDetail can run from inside the detail's own back callback.
        detail->deleteLater();
        m_detail = nullptr;
    }
    m_pages->setCurrentWidget(m_listScreen);
}

void HomeView::back()
{
    // Left with the keyboard: it comes back to the card of the conversation just read.
    const bool keyboard = m_detail && m_detail->isAncestorOf(QApplication::focusWidget());
    // Taken before leaveDetail, which resets m_selected and deletes the detail.
    const std::optional<QUuid> read = m_selected ? std::optional(m_selected->id) : std::nullopt;
    leaveDetail();
    if (keyboard) {
        // A conversation no longer among the filtered cards leaves the current card as it was; a
        // null current means row 0.
        if (read && m_cards->rowOf(*read) >= 0)
            m_cards->setCurrent(*read);
        const QUuid current = m_cards->current();
        if (HomeListRow *card = m_cards->showRow(current.isNull() ? 0 : m_cards->rowOf(current)))
            card->setFocus(Qt::TabFocusReason);
    }
}

void HomeView::leaveDetail()
{
    closeDetail();
    m_openInReview = false;
    // Restores the defaults a plain open uses: not in review, on the readback tab.
    m_openTab = QStringLiteral("readback");
}

void HomeView::startAfresh()
{
    leaveDetail();
    setSelectMode(false);
    setQuery(QString());
    m_cards->scrollToTop();
}

void HomeView::reviewRequested()
{
    // Ignored while hidden or with an empty store; otherwise the store's first record is the one
    // opened.
    if (!isVisible() || m_history.records().isEmpty())
        return;
    const SessionRecord newest = m_history.records().first();
    closeDetail();
    // Opened on a later event-loop turn, after the current page has closed; the record is captured
    // by value, so a store change in between cannot leave it dangling.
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
        // Any tab other than review opens outside review mode, on that tab.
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
    // Fills the whole view with the canvas colour, which shows through the card list's unfilled
    // viewport.
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
}
