/*
 * Shows one stored conversation in three parts. A header holds back, the title, the summary, the
 * tab picker, copy, export and delete. A slot holds a playback bar supplied from outside, and a
 * stack holds one page per tab. Readback lines are built in the constructor, review lines on the
 * first visit, and the summary page on every visit. Playback, pronunciation, save dialogs and the
 * model probe are plugged in by setters after construction, so each use checks for an empty
 * callback. The first showEvent chooses the starting tab and loads the audio; a non-spontaneous
 * hideEvent stops sound.
 */
#include "UI/History/ConversationDetail.h"

#include "Model/HistoryStore.h"
#include "Model/Pronouncer.h"
#include "Model/VocabStore.h"
#include "UI/History/BorderlessLook.h"
#include "UI/History/CollectedWords.h"
#include "UI/History/ConversationText.h"
#include "UI/History/LineListView.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/SummaryTab.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/TabOrder.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Same order as the picker buttons. updateTabButtons pairs m_tabButtons[i] with allTabs[i], so the
// two must stay aligned.
constexpr std::array<ConversationDetail::Tab, 3> allTabs{
    ConversationDetail::Tab::readback, ConversationDetail::Tab::review, ConversationDetail::Tab::summary};

} // namespace

QString ConversationDetail::label(Tab tab)
{
    switch (tab) {
    case Tab::readback: return QStringLiteral("回看");
    case Tab::review: return QStringLiteral("复习");
    case Tab::summary: return QStringLiteral("整理");
    }
    // Reached only for a value outside the enum; it gives an empty label.
    return {};
}

ConversationDetail::ConversationDetail(const SessionRecord &record, HistoryStore &history, VocabStore *vocab,
                                       bool startInReview, const QString &startTab, DesktopLinks &desktop,
                                       std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_record(record)
    , m_history(history)
    , m_vocab(vocab)
    , m_startInReview(startInReview)
    , m_startTab(startTab)
    , m_desktop(desktop)
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("conversationDetail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = buildHeader();
    layout->addWidget(m_header);

    m_playbackSlot = new QWidget(this);
    m_playbackSlot->setObjectName(QStringLiteral("playbackBarSlot"));
    auto *slotLayout = new QVBoxLayout(m_playbackSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_playbackSlot);

    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    layout->addWidget(m_content, 1);
    m_revealed = new RevealedLines(this);
    // Without a vocabulary book m_words stays null and is passed to the review lines as such.
    if (m_vocab)
        m_words = new CollectedWords(*m_vocab, this);
    // Only readback exists now. The starting tab is applied later in showEvent, once the setters
    // may have run.
    m_readback = buildLines(false);
    showContent();

    // Escape goes back to the list, wherever the keyboard is in the window (a menu open takes it first).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut makes Escape work from any focused widget in the window, not only inside this
    // one.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_onBack)
            m_onBack();
    });
}

ConversationDetail::~ConversationDetail()
{
    // Stops audio on destruction too, for a detail deleted without being hidden first.
    if (m_playback.stop)
        m_playback.stop();
}

QWidget *ConversationDetail::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("detailHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);

    auto *back = new CapsuleButton(QStringLiteral("历史"), QStringLiteral("chevron.left"), borderlessLook(), header);
    back->setObjectName(QStringLiteral("backButton"));
    m_back = back;
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    row->addWidget(back);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    QFont titleFont = Typography::font(Typography::Style::callout);
    titleFont.setWeight(QFont::Medium);
    auto *title = new ElidedLabel(titleFont, Palette::Role::ink, header);
    title->setObjectName(QStringLiteral("detailTitle"));
    title->setText(m_record.title);
    // The title is cut with "…" where the header is short, never through a character; the
    // column's least width is then that of the buttons beside it. The summary wraps instead, so
    // its source stays readable.
    auto *summary = new ElidedLabel(Typography::font(Typography::Style::caption2), Palette::Role::muted, header);
    summary->setObjectName(QStringLiteral("detailSummary"));
    summary->setMaximumLines(3);
    summary->setText(ConversationText::detailSummary(m_record));
    titles->addWidget(title);
    titles->addWidget(summary);
    row->addLayout(titles, 1);

    auto *picker = new QWidget(header);
    picker->setObjectName(QStringLiteral("tabPicker"));
    // A fixed width keeps the header's other parts from pushing the three tabs around as the title
    // changes.
    picker->setFixedWidth(180);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(2);
    auto *group = new QButtonGroup(picker);
    for (Tab tab : allTabs) {
        auto *button = new CapsuleButton(label(tab), QString(), CapsuleButton::pillLook(false), picker);
        button->setCheckable(true);
        // One of three: read as radio buttons with the chosen one checked; the arrows move between them.
        button->setAutoExclusive(true);
        // Object names come from the Chinese labels, e.g. "tab-复习".
        button->setObjectName(QStringLiteral("tab-") + label(tab));
        group->addButton(button);
        segments->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { setTab(tab); });
        m_tabButtons.append(button);
    }
    // The button group belongs to the picker.
    row->addWidget(picker); // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)

    auto *copy = new IconButton(QStringLiteral("doc.on.doc"), QStringLiteral("复制整段对话（双语）"), header, 14);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QAbstractButton::clicked, this, &ConversationDetail::copyConversation);
    row->addWidget(copy);

    auto *exportButton = new QToolButton(header);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setFont(Typography::font(Typography::Style::callout));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setAutoRaise(true);
    // Parented to the button, so it is deleted along with the header.
    m_exportMenu = new QMenu(exportButton);
    m_exportMenu->setObjectName(QStringLiteral("exportMenu"));
    m_exportMenu->addAction(QStringLiteral("Markdown (.md)"), this, [this] { exportAs(QStringLiteral("md")); });
    m_exportMenu->addAction(QStringLiteral("纯文本 (.txt)"), this, [this] { exportAs(QStringLiteral("txt")); });
    m_exportMenu->addAction(QStringLiteral("字幕 (.srt 双语)"), this, [this] { exportAs(QStringLiteral("srt")); });
    exportButton->setMenu(m_exportMenu);
    exportButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(exportButton);

    auto *remove = new IconButton(QStringLiteral("trash"), QStringLiteral("删除这段对话"), header, 14);
    remove->setObjectName(QStringLiteral("deleteButton"));
    connect(remove, &QAbstractButton::clicked, this, &ConversationDetail::deleteConversation);
    row->addWidget(remove);
    return header;
}

LineListView *ConversationDetail::buildLines(bool review)
{
    auto *lines = new LineListView(review ? LineRowPainter::Look::review : LineRowPainter::Look::readback, m_content);
    lines->setObjectName(review ? QStringLiteral("reviewLines") : QStringLiteral("readbackLines"));
    // What a screen reader says as Tab enters the list.
    lines->setAccessibleName(review ? QStringLiteral("复习内容") : QStringLiteral("对话内容"));
    // Lines get a replay handler only for a record with at least one audio file. The handler still
    // checks m_playback.seek, which may be set later.
    if (hasAudio()) {
        lines->setReplay([this](double time, const std::optional<QString> &channel) {
            if (m_playback.seek)
                m_playback.seek(time, channel);
        });
    }
    if (review) {
        // Without an injected pronouncer, speech goes to Pronouncer::say.
        const Pronounce say = [this](const QString &text) {
            if (m_pronounce)
                m_pronounce(text);
            else
                Pronouncer::say(text);
        };
        // m_words may be null here when no vocabulary book was given.
        lines->setReview(m_words, m_revealed, m_record.title, say);
    }
    lines->setLineMenu([this](const Segment &segment, QWidget *parent) { return lineMenu(segment, parent); });
    lines->setLines(m_record.segments, review);
    m_content->addWidget(lines);
    return lines;
}

LineListView *ConversationDetail::lines(Tab tab) const
{
    // The summary tab has no line list, so it answers null.
    return tab == Tab::review ? m_review : tab == Tab::readback ? m_readback : nullptr;
}

QString ConversationDetail::lineCopyText(const Segment &segment)
{
    return LineListView::copyText(segment);
}

QMenu *ConversationDetail::lineMenu(const Segment &segment, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("lineMenu"));
    const QString title =
        segment.language == QStringLiteral("zh") ? QStringLiteral("复制这句") : QStringLiteral("复制这句（双语）");
    const QIcon icon(Icons::pixmap(QStringLiteral("doc.on.doc"), menu->palette().color(QPalette::WindowText), 14,
                                   devicePixelRatioF()));
    const QString text = lineCopyText(segment);
    // Text is captured by value and the menu is the context, so the action needs neither the
    // segment nor this detail later.
    menu->addAction(icon, title, menu, [text] { QGuiApplication::clipboard()->setText(text); });
    return menu;
}

bool ConversationDetail::hasAudio() const
{
    // Requires both that the map exists and that it holds an entry.
    return m_record.audioFiles && !m_record.audioFiles->isEmpty();
}

void ConversationDetail::setPlaybackBar(QWidget *bar)
{
    // Passing null removes the current bar. Deleting the previous bar also takes it out of the
    // slot's layout.
    delete m_playbackBar;
    m_playbackBar = bar;
    if (bar)
        m_playbackSlot->layout()->addWidget(bar);
    updatePlaybackSlot();
}

void ConversationDetail::setPlayback(Playback playback)
{
    m_playback = std::move(playback);
}

void ConversationDetail::setPronounce(Pronounce pronounce)
{
    m_pronounce = std::move(pronounce);
}

void ConversationDetail::setSaveDialogFactory(ConversationExport::DialogFactory factory)
{
    m_dialogs = std::move(factory);
}

void ConversationDetail::setModelProbe(LocalModelProbe *probe)
{
    m_probe = probe;
}

void ConversationDetail::setTab(Tab tab)
{
    m_tab = tab;
    showContent();
}

void ConversationDetail::focusFirst()
{
    m_back->setFocus(Qt::TabFocusReason);
}

void ConversationDetail::showContent()
{
    switch (m_tab) {
    case Tab::readback: m_content->setCurrentWidget(m_readback); break;
    case Tab::review:
        // Built on the first visit only, then reused, so revealed lines and scrolling survive tab
        // switches.
        if (!m_review)
            m_review = buildLines(true);
        m_content->setCurrentWidget(m_review);
        break;
    case Tab::summary:
        // Built anew on every visit, so the availability is asked again.
        if (m_summary) {
            // Removed from the stack first, then deleted later, because this can run inside the
            // old page's own event handling.
            m_content->removeWidget(m_summary);
            m_summary->deleteLater();
        }
        // Constructed fresh so the model probe's availability is asked again.
        m_summary = new SummaryTab(m_record, m_probe, m_content);
        m_content->addWidget(m_summary);
        m_content->setCurrentWidget(m_summary);
        break;
    }
    updateTabButtons();
    updatePlaybackSlot();
}

void ConversationDetail::updateTabButtons()
{
    for (qsizetype i = 0; i < m_tabButtons.size(); ++i) {
        // Relies on the buttons having been appended in allTabs order.
        const bool selected = allTabs.at(i) == m_tab;
        m_tabButtons[i]->setChecked(selected);
        m_tabButtons[i]->setLook(CapsuleButton::pillLook(selected));
        // Tab enters the three at the chosen one; the arrows reach the others.
        m_tabButtons[i]->setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    }
}

void ConversationDetail::updatePlaybackSlot()
{
    // Hidden on the summary tab and whenever no bar or no audio is present.
    m_playbackSlot->setVisible(m_playbackBar && hasAudio() && m_tab != Tab::summary);
}

void ConversationDetail::copyConversation()
{
    QGuiApplication::clipboard()->setText(HistoryStore::clipboardText(m_record));
}

void ConversationDetail::exportAs(const QString &extension)
{
    ConversationExport::run(m_record, extension, m_dialogs, m_desktop);
}

void ConversationDetail::deleteConversation()
{
    // Leaves through m_onBack right after removal, so the detail is not left showing a deleted
    // conversation.
    m_history.remove(m_record);
    if (m_onBack)
        m_onBack();
}

void ConversationDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs on the first show only; later shows keep the tab the user chose.
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_startTab == QLatin1String("summary"))
        m_tab = Tab::summary;
    // Set after the summary check, so startInReview wins when both are given.
    if (m_startInReview)
        m_tab = Tab::review;
    // Readback was already shown by the constructor.
    if (m_tab != Tab::readback)
        showContent();
    // Needs only the map to exist, not to be non-empty. The load callback must cope with an empty
    // map.
    if (m_record.audioFiles && m_playback.load)
        m_playback.load(*m_record.audioFiles);
}

void ConversationDetail::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden by the application (back to the list, replaced, a conversation starting, the window
    // closing): nothing of this conversation goes on sounding into what comes next. A minimised
    // window is hidden by the window system and keeps playing.
    if (event->spontaneous())
        return;
    if (m_playback.stop)
        m_playback.stop();
    Pronouncer::hush();
}

void ConversationDetail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
    // Draws a hairline under the header's geometry on the canvas background.
    Painters::hairlineBottom(painter, QRectF(m_header->geometry()));
}

bool ConversationDetail::focusNextPrevChild(bool next)
{
    // The playback bar, plugged in after the lines were made, sits above them: Tab goes header,
    // bar, lines.
    TabOrder::arrange({m_header, m_playbackSlot, m_content});
    return QWidget::focusNextPrevChild(next);
}
