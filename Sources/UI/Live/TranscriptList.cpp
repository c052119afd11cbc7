#include "UI/Live/TranscriptList.h"

#include "App/SessionController.h"
#include "UI/Live/LiveEmptyPlaceholder.h"
#include "UI/Live/LiveRows.h"
#include "UI/Live/SegmentRow.h"
#include "UI/Live/VolatileRow.h"
#include "UI/Main/ContentView.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The scroll area's content: `canvas` under the centred column.
class Canvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
    }
};

CapsuleButton::Look jumpLook()
{
    CapsuleButton::Look look;
    look.iconSize = 12;
    look.font =
        Typography::font(Typography::pixelSize(Typography::Style::callout), Typography::Design::rounded, QFont::Medium);
    look.spacing = 5;
    look.paddingH = 14;
    look.paddingV = 8;
    look.background = Palette::Role::accent;
    look.foreground = Palette::Role::white;
    return look;
}

} // namespace

TranscriptList::TranscriptList(ContentView &content, SessionController &controller, QWidget *parent)
    : QWidget(parent), m_content(content), m_controller(controller)
{
    setObjectName(QStringLiteral("transcriptList"));
    m_textScale = LiveRows::textScale(LiveRows::fontSize(content.mainFontScale()));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("transcriptScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *canvas = new Canvas;
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(canvas);
    column->setObjectName(QStringLiteral("transcriptColumn"));
    column->setMaximumWidth(640);
    centre->addWidget(column);
    m_rows = new QVBoxLayout(column);
    m_rows->setContentsMargins(28, 20, 28, 20);
    m_rows->setSpacing(20);
    m_placeholder = new LiveEmptyPlaceholder(controller, m_textScale, column);
    m_rows->addWidget(m_placeholder);
    m_rows->addStretch(1);
    m_scroll->setWidget(canvas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_jump = new CapsuleButton(QStringLiteral("回到最新"), QStringLiteral("arrow.down"), jumpLook(), this);
    m_jump->setObjectName(QStringLiteral("jumpToLatest"));
    m_jump->hide();
    connect(m_jump, &CapsuleButton::clicked, this, &TranscriptList::jumpToLatest);

    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TranscriptList::reconsiderFollowing);
    connect(bar, &QScrollBar::rangeChanged, this, &TranscriptList::rangeChanged);

    TranscriptStore *store = controller.store();
    connect(store, &TranscriptStore::segmentsChanged, this, &TranscriptList::syncSegments);
    connect(store, &TranscriptStore::volatilesChanged, this, &TranscriptList::syncVolatiles);
    connect(store, &TranscriptStore::volatileDraftsChanged, this, &TranscriptList::syncVolatiles);
    connect(&controller, &SessionController::sourceChanged, this, &TranscriptList::syncVolatiles);
    connect(&content, &ContentView::mainFontScaleChanged, this, &TranscriptList::applyFontScale);
    syncSegments();
    syncVolatiles();
    setAutoFollow(content.autoFollow());
}

void TranscriptList::syncSegments()
{
    const QList<Segment> &segments = m_controller.store()->segments();
    // Rows are kept while their line stays in its place: appending adds rows, a
    // translation updates one; anything else (a new conversation) rebuilds from
    // the first difference.
    qsizetype kept = 0;
    while (kept < m_segmentRows.size() && kept < segments.size() && m_segmentRows[kept]->id() == segments[kept].id)
        ++kept;
    while (m_segmentRows.size() > kept)
        delete m_segmentRows.takeLast();
    for (qsizetype i = 0; i < kept; ++i)
        m_segmentRows[i]->setSegment(segments[i]);
    QWidget *column = m_placeholder->parentWidget();
    for (qsizetype i = kept; i < segments.size(); ++i) {
        auto *row = new SegmentRow(segments[i], m_textScale, column);
        // After the placeholder and the rows before it.
        m_rows->insertWidget(int(1 + i), row);
        m_segmentRows << row;
    }
    updatePlaceholder();
    scrollToBottomIfFollowing();
}

void TranscriptList::syncVolatiles()
{
    const TranscriptStore *store = m_controller.store();
    const QList<LiveRows::VolatileEntry> entries =
        LiveRows::volatileEntries(store->volatiles(), store->volatileDrafts(), m_controller.source());
    while (m_volatileRows.size() > entries.size())
        delete m_volatileRows.takeLast();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i < m_volatileRows.size()) {
            if (m_volatileRows[i]->entry() != entries[i])
                m_volatileRows[i]->setEntry(entries[i]);
            continue;
        }
        auto *row = new VolatileRow(entries[i], m_textScale, m_placeholder->parentWidget());
        m_rows->insertWidget(int(1 + m_segmentRows.size() + i), row);
        m_volatileRows << row;
    }
    updatePlaceholder();
    scrollToBottomIfFollowing();
}

void TranscriptList::updatePlaceholder()
{
    const TranscriptStore *store = m_controller.store();
    m_placeholder->setVisible(LiveRows::showsPlaceholder(store->segments().size(), store->volatileLine()));
}

void TranscriptList::applyFontScale()
{
    const double scale = LiveRows::textScale(LiveRows::fontSize(m_content.mainFontScale()));
    if (scale == m_textScale)
        return;
    m_textScale = scale;
    m_placeholder->setTextScale(scale);
    for (SegmentRow *row : std::as_const(m_segmentRows))
        row->setTextScale(scale);
    for (VolatileRow *row : std::as_const(m_volatileRows))
        row->setTextScale(scale);
    scrollToBottomIfFollowing();
}

void TranscriptList::scrollToBottomIfFollowing()
{
    if (m_content.autoFollow())
        scrollToBottom();
}

void TranscriptList::scrollToBottom()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TranscriptList::rangeChanged()
{
    // Grown while following: stay at the newest line (the range changes after the
    // rows were laid out, so a tall line still ends at the bottom). Otherwise the
    // content may now end in view.
    if (m_content.autoFollow())
        scrollToBottom();
    else
        reconsiderFollowing();
}

void TranscriptList::reconsiderFollowing()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const double container = m_scroll->viewport()->height();
    const double content = bar->maximum() + container;
    setAutoFollow(LiveRows::atBottom(content, bar->value(), container));
}

void TranscriptList::setAutoFollow(bool value)
{
    m_content.setAutoFollow(value);
    m_jump->setVisible(!value);
    if (!value) {
        placeJumpButton();
        m_jump->raise();
    }
}

void TranscriptList::jumpToLatest()
{
    setAutoFollow(true);
    scrollToBottom();
}

void TranscriptList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeJumpButton();
}

void TranscriptList::placeJumpButton()
{
    const QSize size = m_jump->sizeHint();
    m_jump->setGeometry(width() - 16 - size.width(), height() - 16 - size.height(), size.width(), size.height());
}
