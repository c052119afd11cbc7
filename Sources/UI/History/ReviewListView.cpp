#include "UI/History/ReviewListView.h"

#include "UI/History/CollectedWords.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/ReviewSegmentRow.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/RoleLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using Palette::Role;

namespace {

// A symbol in `muted`, following the appearance.
class HintSymbol : public QWidget {
public:
    explicit HintSymbol(QWidget *parent) : QWidget(parent) { setFixedSize(11, 11); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(
            0, 0, Icons::pixmap(QStringLiteral("lightbulb"), Palette::color(Role::muted), 11, devicePixelRatioF()));
    }
};

// The canvas behind the column.
class Canvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::color(Role::canvas)); }
};

} // namespace

// Every row shares the one CollectedWords and RevealedLines made here, both children of this view.
ReviewListView::ReviewListView(const SessionRecord &record, VocabStore &vocab, QWidget *parent, Pronounce pronounce)
    : QScrollArea(parent)
    , m_record(record)
    , m_words(new CollectedWords(vocab, this))
    , m_revealed(new RevealedLines(this))
    , m_pronounce(std::move(pronounce))
    , m_replay(record.audioFiles && !record.audioFiles->isEmpty())
{
    setObjectName(QStringLiteral("reviewList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *canvas = new Canvas;
    // Its height follows its width (rows wrap); the narrow minimum of wrapped texts must not
    // make the scroll area think it is taller than it is.
    canvas->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(canvas);
    // With both stretches at 0 and the column at 1, the column takes all the width up to 640; past
    // that, the stretches split the rest equally, which centres it.
    columnWidget->setMaximumWidth(640);
    auto *column = m_column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(28, 18, 28, 18);
    column->setSpacing(18);
    centring->addStretch(0);
    centring->addWidget(columnWidget, 1);
    centring->addStretch(0);

    auto *hint = new QHBoxLayout;
    hint->setContentsMargins(0, 0, 0, 2);
    hint->setSpacing(6);
    hint->addWidget(new HintSymbol(columnWidget));
    auto *hintText = new RoleLabel(QString::fromUtf8(kHint), Typography::font(12, Typography::Design::rounded),
                                   Role::muted, columnWidget);
    hintText->setObjectName(QStringLiteral("hint"));
    hintText->setWordWrap(true);
    hint->addWidget(hintText, 1);
    column->addLayout(hint);

    // This stretch stays the last item, and buildMore inserts each batch just before it, so blocks
    // stack in order and a short list sits at the top.
    column->addStretch(1);
    setWidget(canvas);
    // The first batch is built synchronously, so the opening blocks are there when the constructor
    // returns.
    buildMore(firstBatch);
}

void ReviewListView::buildMore(qsizetype count)
{
    // One batch is built in a widget of its own before it joins the shown column: children made
    // under a hidden parent cost far less than ones added one by one to a visible list.
    const qsizetype end = std::min(m_record.segments.size(), m_built + count);
    auto *batch = new QWidget;
    auto *blocks = new QVBoxLayout(batch);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(m_column->spacing());
    for (; m_built < end; ++m_built)
        blocks->addWidget(lineBlock(m_record.segments[m_built]));
    // Inserting at count() - 1 places the batch above the trailing stretch.
    m_column->insertWidget(m_column->count() - 1, batch);
    // Each batch schedules the next with this as the timer's context, so a destroyed view runs no
    // pending batch. An empty record gives an empty batch and is complete at once.
    if (!isComplete())
        QTimer::singleShot(0, this, [this] { buildMore(laterBatch); });
}

QWidget *ReviewListView::lineBlock(const Segment &segment)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("lineBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(4);
    if (m_replay) {
        // The time and channel are captured by value, so the button needs nothing from the segment
        // once it is built.
        auto *button = new IconButton(QStringLiteral("play.circle"), QStringLiteral("从这句开始重听原声"), block, 13);
        button->setObjectName(QStringLiteral("replay"));
        button->setRole(Role::accent);
        // An empty channel when the line has no origin; the chip below is likewise added only with
        // an origin.
        const QString channel = segment.origin ? rawValue(*segment.origin) : QString();
        connect(button, &QAbstractButton::clicked, this,
                [this, time = segment.time, channel] { emit replayRequested(time, channel); });
        tags->addWidget(button);
    }
    if (segment.origin)
        tags->addWidget(new Chip(rawValue(*segment.origin), block));
    if (segment.speaker)
        tags->addWidget(new Chip(*segment.speaker, block));
    // Only an exact "zh" counts; any other language value gets a review row.
    const bool chinese = segment.language == QStringLiteral("zh");
    if (chinese)
        tags->addWidget(new Chip(QStringLiteral("中文"), block));
    tags->addStretch(1);
    column->addLayout(tags);

    if (chinese) {
        QFont font = Typography::font(Typography::Style::title3, Typography::Design::plain);
        font.setWeight(QFont::Medium);
        // The text shown comes from segment.english, the same field a review row splits into word
        // buttons.
        auto *text = new RoleLabel(segment.english, font, Role::ink, block);
        text->setObjectName(QStringLiteral("chineseLine"));
        text->setWordWrap(true);
        text->setSelectable(true);
        text->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is made on the stack for each request and exec blocks until it closes; the line
        // is captured by value for the copy action.
        connect(text, &QWidget::customContextMenuRequested, text, [text, line = segment.english](const QPoint &at) {
            QMenu menu(text);
            menu.addAction(Icons::pixmap(QStringLiteral("doc.on.doc"), text->palette().color(QPalette::WindowText), 14),
                           QStringLiteral("复制这句"), [line] { QGuiApplication::clipboard()->setText(line); });
            menu.exec(text->mapToGlobal(at));
        });
        column->addWidget(text);
    } else {
        // The row keeps references to the shared word book and revealed set; both live as long as
        // this view, which holds every row.
        column->addWidget(new ReviewSegmentRow(segment, m_record.title, *m_words, *m_revealed, block, m_pronounce));
    }
    return block;
}

QList<ReviewSegmentRow *> ReviewListView::rows() const
{
    // The search runs under the canvas, so it finds only rows already built; lines still waiting
    // for a batch are absent until isComplete.
    return widget()->findChildren<ReviewSegmentRow *>();
}
