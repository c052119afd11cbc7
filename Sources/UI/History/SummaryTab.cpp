/*
 * Builds the summary tab's column: heading, intro, status card and privacy note. It then asks the
 * probe whether a local model can write summaries. recheck numbers each question with a generation
 * and starts it through the coroutine ask. The answer returns through a callback that drops stale
 * answers and answers for a destroyed tab, stores the result, clears m_checking, redraws the card
 * through showAvailability and emits availabilityChanged.
 */
#include "UI/History/SummaryTab.h"

#include "UI/History/BorderlessLook.h"
#include "UI/History/SummaryCard.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/RoleLabel.h"
#include "UI/Widgets/Spinner.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The card: `surface` with a `hairline` edge.
class StatusCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Painters::card(painter, QRectF(rect()));
    }
};

// The tab may be destroyed while the probe runs, so the QPointer is tested after the await; if the
// tab is gone, done is never called. The probe is used only before the first suspension.
QCoro::Task<> ask(QPointer<SummaryTab> tab, LocalModelProbe *probe, std::function<void(LocalModelAvailability)> done)
{
    QCoro::Task<LocalModelAvailability> checking = probe->check();
    const LocalModelAvailability answer = co_await std::move(checking);
    if (tab)
        done(answer);
}

} // namespace

SummaryTab::SummaryTab(const SessionRecord &record, LocalModelProbe *probe, QWidget *parent)
    : QWidget(parent), m_record(record), m_probe(probe)
{
    setObjectName(QStringLiteral("summaryTab"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    // The column is capped at 640 pixels. Its stretch of 1000 against the trailing stretch of 1
    // lets it grow to that cap, and any width beyond goes to the right, keeping the column at the
    // left edge.
    column->setMaximumWidth(640);
    outer->addWidget(column, 1000, Qt::AlignTop);
    outer->addStretch(1);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(16);

    QFont heading = Typography::font(Typography::Style::title3);
    heading.setWeight(QFont::Medium);
    layout->addWidget(new RoleLabel(QStringLiteral("会后整理"), heading, Palette::Role::ink, column));
    auto *intro = new RoleLabel(QStringLiteral("整理会把这段对话收成三块：中文摘要、关键术语中英对照、待办要点。"),
                                Typography::font(Typography::Style::callout), Palette::Role::muted, column);
    intro->setWordWrap(true);
    intro->setLineSpacing(3);
    layout->addWidget(intro);

    m_card = new StatusCard(column);
    m_card->setObjectName(QStringLiteral("statusCard"));
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(14, 14, 14, 14);
    card->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_icon = new QLabel(m_card);
    m_icon->setObjectName(QStringLiteral("statusIcon"));
    // The spinner and the icon share the top row; showAvailability makes exactly one of them
    // visible.
    m_spinner = new Spinner(m_card, 14);
    QFont headlineFont = Typography::font(Typography::Style::callout);
    headlineFont.setWeight(QFont::Medium);
    m_headline = new RoleLabel(QString(), headlineFont, Palette::Role::ink, m_card);
    m_headline->setObjectName(QStringLiteral("statusHeadline"));
    top->addWidget(m_spinner);
    top->addWidget(m_icon);
    top->addWidget(m_headline, 1);
    card->addLayout(top);
    m_explanation = new RoleLabel(QString(), Typography::font(12), Palette::Role::muted, m_card);
    m_explanation->setObjectName(QStringLiteral("statusExplanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setLineSpacing(2);
    card->addWidget(m_explanation);
    CapsuleButton::Look look = borderlessLook();
    look.font = Typography::font(Typography::Style::caption);
    m_recheck = new CapsuleButton(QStringLiteral("重新检测"), QString(), look, m_card);
    m_recheck->setObjectName(QStringLiteral("recheckButton"));
    connect(m_recheck, &QAbstractButton::clicked, this, &SummaryTab::recheck);
    card->addWidget(m_recheck, 0, Qt::AlignLeft);
    layout->addWidget(m_card);

    QFont footerFont = Typography::font(12);
    auto *footer = new RoleLabel(QStringLiteral("整理只会用这台电脑上的本地模型，不联网、"
                                                "不经过任何云端服务——和识别、翻译一样。"),
                                 footerFont, Palette::Role::muted, column, 0.85);
    footer->setWordWrap(true);
    layout->addWidget(footer);
    layout->addStretch(1);

    // With a probe, availability() stays empty and the spinner shows until the first answer.
    // Without a probe, the card is settled before the constructor returns.
    recheck();
}

SummaryTab::~SummaryTab() = default;

void SummaryTab::recheck()
{
    // Without a probe the answer is settled at once as notEnabled. Called from the constructor,
    // this emits availabilityChanged before any receiver can be connected.
    if (!m_probe) {
        m_availability = LocalModelAvailability::notEnabled;
        showAvailability();
        emit availabilityChanged();
        return;
    }
    // m_checking stays true until the newest generation answers. Example: two clicks in a row
    // leave m_generation at 2; when the answer for 1 arrives, it is dropped, and the card keeps
    // its earlier answer until 2 arrives.
    m_checking = true;
    const int generation = ++m_generation;
    showAvailability();
    QPointer<SummaryTab> self(this);
    auto done = [self, generation](LocalModelAvailability answer) {
        // An older check that answers late does not overwrite a newer one.
        if (!self || generation != self->m_generation)
            return;
        self->m_checking = false;
        self->m_availability = answer;
        self->showAvailability();
        emit self->availabilityChanged();
    };
    ask(self, m_probe, std::move(done));
}

void SummaryTab::showAvailability()
{
    // The first check shows a spinner in the card; a recheck keeps the last
    // answer until the new one comes.
    const bool waiting = !m_availability;
    // Visibility follows only whether an answer exists, not m_checking, so a recheck never brings
    // back the spinner.
    m_spinner->setVisible(waiting);
    m_icon->setVisible(!waiting);
    m_headline->setVisible(!waiting);
    m_explanation->setVisible(!waiting);
    if (waiting)
        return;
    const SummaryCard card = SummaryCard::forAvailability(*m_availability);
    // The icon is drawn in accent at 14 pixels, scaled by the device pixel ratio so it stays sharp
    // on dense screens. The "symbol" property keeps the symbol's name, which the pixmap alone no
    // longer carries.
    m_icon->setPixmap(Icons::pixmap(card.symbol, Palette::color(Palette::Role::accent), 14, devicePixelRatioF()));
    m_icon->setProperty("symbol", card.symbol);
    m_headline->setText(card.headline);
    m_explanation->setText(card.explanation);
}

void SummaryTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The tab fills its own background with the canvas colour.
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
}
