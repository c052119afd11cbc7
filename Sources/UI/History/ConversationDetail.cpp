#include "UI/History/ConversationDetail.h"

#include "Model/HistoryStore.h"
#include "Model/Pronouncer.h"
#include "Model/VocabStore.h"
#include "UI/History/BorderlessLook.h"
#include "UI/History/ConversationText.h"
#include "UI/History/SummaryTab.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/RoleLabel.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lines built before the detail first shows, and per later turn of the event
// loop: a long conversation opens at once and fills in while the first screen
// is read.
constexpr qsizetype firstLines = 40;
constexpr qsizetype moreLines = 150;

constexpr std::array<ConversationDetail::Tab, 3> allTabs{
    ConversationDetail::Tab::readback, ConversationDetail::Tab::review, ConversationDetail::Tab::summary};

QFont chineseFont()
{
    QFont font = Typography::font(Typography::Style::title3, Typography::Design::plain);
    font.setWeight(QFont::Medium);
    return font;
}

RoleLabel *selectableText(const QString &text, const QFont &font, Palette::Role role, QWidget *parent)
{
    auto *label = new RoleLabel(text, font, role, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The line's own menu, on the group around it.
    label->setContextMenuPolicy(Qt::NoContextMenu);
    return label;
}

} // namespace

QString ConversationDetail::label(Tab tab)
{
    switch (tab) {
    case Tab::readback: return QStringLiteral("回看");
    case Tab::review: return QStringLiteral("复习");
    case Tab::summary: return QStringLiteral("整理");
    }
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
    buildLineList(m_readback, false);
    showContent();
}

ConversationDetail::~ConversationDetail()
{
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
    auto *summary = new RoleLabel(ConversationText::detailSummary(m_record),
                                  Typography::font(Typography::Style::caption2), Palette::Role::muted, header);
    summary->setObjectName(QStringLiteral("detailSummary"));
    titles->addWidget(title);
    titles->addWidget(summary);
    row->addLayout(titles, 1);

    auto *picker = new QWidget(header);
    picker->setObjectName(QStringLiteral("tabPicker"));
    picker->setFixedWidth(180);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(2);
    auto *group = new QButtonGroup(picker);
    for (Tab tab : allTabs) {
        auto *button = new CapsuleButton(label(tab), QString(), CapsuleButton::pillLook(false), picker);
        button->setCheckable(true);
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

void ConversationDetail::buildLineList(LineList &list, bool review)
{
    list.review = review;
    list.scroll = new QScrollArea(m_content);
    list.scroll->setObjectName(review ? QStringLiteral("reviewLines") : QStringLiteral("readbackLines"));
    list.scroll->setFrameShape(QFrame::NoFrame);
    list.scroll->setWidgetResizable(true);
    list.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QWidget;
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    auto *column = new QWidget(outer);
    column->setMaximumWidth(640);
    list.column = new QVBoxLayout(column);
    list.column->setContentsMargins(28, 18, 28, 18);
    list.column->setSpacing(18);
    list.column->addStretch(1);
    centre->addStretch(1);
    centre->addWidget(column, 1000);
    centre->addStretch(1);
    list.scroll->setWidget(outer);
    // The canvas shows through.
    outer->setAutoFillBackground(false);
    m_content->addWidget(list.scroll);

    if (review) {
        auto *hint = new QWidget(column);
        hint->setObjectName(QStringLiteral("reviewHint"));
        auto *row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 2);
        row->setSpacing(6);
        auto *bulb = new IconButton(QStringLiteral("lightbulb"), QString(), hint, 11);
        bulb->setEnabled(true);
        bulb->setFocusPolicy(Qt::NoFocus);
        bulb->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(bulb);
        row->addWidget(new RoleLabel(QStringLiteral("点英文单词收进生词本 · 想好意思再点开中文对答案 · 🔊 听发音"),
                                     Typography::font(12), Palette::Role::muted, hint));
        row->addStretch(1);
        list.column->insertWidget(0, hint);
    }
    buildMoreLines(list, firstLines);
}

void ConversationDetail::buildMoreLines(LineList &list, qsizetype count)
{
    QWidget *column = list.column->parentWidget();
    const qsizetype start = list.blocks.size();
    const qsizetype end = std::min(m_record.segments.size(), start + count);
    const int offset = list.review ? 1 : 0;
    for (qsizetype i = start; i < end; ++i) {
        QWidget *block = lineBlock(m_record.segments.at(i), list.review, column);
        list.column->insertWidget(int(i) + offset, block);
        list.blocks.append(block);
    }
    if (list.blocks.size() < m_record.segments.size())
        scheduleMoreLines(list);
}

void ConversationDetail::scheduleMoreLines(LineList &list)
{
    LineList *target = &list;
    QTimer::singleShot(0, this, [this, target] {
        if (target->blocks.size() < m_record.segments.size())
            buildMoreLines(*target, moreLines);
    });
}

void ConversationDetail::finishBuilding()
{
    for (LineList *list : {&m_readback, &m_review}) {
        if (list->scroll)
            buildMoreLines(*list, m_record.segments.size());
    }
}

QList<QWidget *> ConversationDetail::lineBlocks(Tab tab) const
{
    return tab == Tab::review ? m_review.blocks : tab == Tab::readback ? m_readback.blocks : QList<QWidget *>();
}

QWidget *ConversationDetail::lineBlock(const Segment &segment, bool review, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("lineBlock"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(4);
    if (hasAudio()) {
        auto *replay = new IconButton(QStringLiteral("play.circle"), QStringLiteral("从这句开始重听原声"), block, 13);
        replay->setObjectName(QStringLiteral("replayButton"));
        replay->setRole(Palette::Role::accent);
        const double time = segment.time;
        const std::optional<QString> channel =
            segment.origin ? std::optional<QString>(rawValue(*segment.origin)) : std::nullopt;
        connect(replay, &QAbstractButton::clicked, this, [this, time, channel] {
            if (m_playback.seek)
                m_playback.seek(time, channel);
        });
        tags->addWidget(replay);
    }
    if (segment.origin)
        tags->addWidget(new Chip(rawValue(*segment.origin), block));
    if (segment.speaker)
        tags->addWidget(new Chip(*segment.speaker, block));
    if (segment.language == QStringLiteral("zh"))
        tags->addWidget(new Chip(QStringLiteral("中文"), block));
    if (tags->count() > 0) {
        tags->addStretch(1);
        layout->addLayout(tags);
    } else {
        delete tags;
    }
    layout->addWidget(lineText(segment, review, block));
    return block;
}

QWidget *ConversationDetail::lineText(const Segment &segment, bool review, QWidget *parent)
{
    const bool chineseSpoken = segment.language == QStringLiteral("zh");
    if (review && !chineseSpoken) {
        if (m_reviewRows) {
            if (QWidget *row = m_reviewRows(segment, m_record.title, m_vocab, &m_revealed)) {
                row->setParent(parent);
                return row;
            }
        }
        // The review row's place until one is plugged in.
        auto *slot = new QWidget(parent);
        slot->setObjectName(QStringLiteral("reviewRowSlot"));
        return slot;
    }
    auto *group = new QWidget(parent);
    group->setObjectName(QStringLiteral("lineText"));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (chineseSpoken) {
        layout->addWidget(selectableText(segment.english, chineseFont(), Palette::Role::ink, group));
    } else {
        layout->addWidget(selectableText(segment.english,
                                         Typography::font(Typography::Style::callout, Typography::Design::serif),
                                         Palette::Role::muted, group));
        if (segment.chinese)
            layout->addWidget(selectableText(*segment.chinese, chineseFont(), Palette::Role::ink, group));
    }
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    const Segment line = segment;
    connect(group, &QWidget::customContextMenuRequested, this, [this, group, line](const QPoint &pos) {
        QMenu *menu = lineMenu(line, group);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(group->mapToGlobal(pos));
    });
    return group;
}

QString ConversationDetail::lineCopyText(const Segment &segment)
{
    if (segment.language == QStringLiteral("zh"))
        return segment.english;
    return segment.english + QLatin1Char('\n') + segment.chinese.value_or(QString());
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
    menu->addAction(icon, title, menu, [text] { QGuiApplication::clipboard()->setText(text); });
    return menu;
}

bool ConversationDetail::hasAudio() const
{
    return m_record.audioFiles && !m_record.audioFiles->isEmpty();
}

void ConversationDetail::setPlaybackBar(QWidget *bar)
{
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

void ConversationDetail::setReviewRowFactory(ReviewRowFactory factory)
{
    m_reviewRows = std::move(factory);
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

void ConversationDetail::showContent()
{
    switch (m_tab) {
    case Tab::readback: m_content->setCurrentWidget(m_readback.scroll); break;
    case Tab::review:
        if (!m_review.scroll)
            buildLineList(m_review, true);
        m_content->setCurrentWidget(m_review.scroll);
        break;
    case Tab::summary:
        // Built anew on every visit, so the availability is asked again.
        if (m_summary) {
            m_content->removeWidget(m_summary);
            m_summary->deleteLater();
        }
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
        const bool selected = allTabs.at(i) == m_tab;
        m_tabButtons[i]->setChecked(selected);
        m_tabButtons[i]->setLook(CapsuleButton::pillLook(selected));
    }
}

void ConversationDetail::updatePlaybackSlot()
{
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
    m_history.remove(m_record);
    if (m_onBack)
        m_onBack();
}

void ConversationDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_startTab == QLatin1String("summary"))
        m_tab = Tab::summary;
    if (m_startInReview)
        m_tab = Tab::review;
    if (m_tab != Tab::readback)
        showContent();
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
    Painters::hairlineBottom(painter, QRectF(m_header->geometry()));
}
