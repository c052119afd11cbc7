/*
 * Shows the last eight transcript segments as one plain-text label, each in English with its
 * Chinese beneath when present, followed by the store's partial line. Both store signals rebuild
 * the whole text through refresh. Palette changes re-run applyColours so the text keeps the ink
 * colour.
 */
#include "UI/Main/LivePlaceholder.h"

#include "App/SessionController.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

LivePlaceholder::LivePlaceholder(SessionController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("livePlaceholder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_lines = new QLabel(this);
    m_lines->setObjectName(QStringLiteral("liveLines"));
    // Plain text keeps transcript characters from being read as markup.
    m_lines->setTextFormat(Qt::PlainText);
    m_lines->setWordWrap(true);
    m_lines->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_lines->setFont(Typography::font(Typography::Style::body, Typography::Design::serif));
    m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_lines, 1);
    TranscriptStore *store = controller.store();
    connect(store, &TranscriptStore::segmentsChanged, this, &LivePlaceholder::refresh);
    connect(store, &TranscriptStore::volatilesChanged, this, &LivePlaceholder::refresh);
    applyColours();
    refresh();
}

QString LivePlaceholder::text() const
{
    return m_lines->text();
}

void LivePlaceholder::setFontScale(double scale)
{
    m_lines->setFont(Typography::font(Typography::Style::body, Typography::Design::serif, scale));
}

void LivePlaceholder::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
}

void LivePlaceholder::applyColours()
{
    QPalette palette = m_lines->palette();
    palette.setColor(QPalette::WindowText, Palette::color(Palette::Role::ink));
    m_lines->setPalette(palette);
}

void LivePlaceholder::refresh()
{
    const QList<Segment> segments = m_controller.store()->segments();
    QStringList blocks;
    // With twenty segments the loop starts at index 12; with fewer than eight it starts at 0.
    for (qsizetype i = std::max<qsizetype>(0, segments.size() - 8); i < segments.size(); ++i) {
        const Segment &segment = segments[i];
        // A missing Chinese line adds nothing, so that block is the English alone.
        blocks << segment.english + (segment.chinese ? QStringLiteral("\n") + *segment.chinese : QString());
    }
    const QString partial = m_controller.store()->volatileLine();
    // An empty partial line adds no block, so no stray ellipsis shows.
    if (!partial.isEmpty())
        blocks << partial + QStringLiteral(" …");
    // A blank line separates the blocks; an empty store with no partial line leaves the label
    // empty.
    m_lines->setText(blocks.join(QStringLiteral("\n\n")));
}
