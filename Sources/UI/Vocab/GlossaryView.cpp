#include "UI/Vocab/GlossaryView.h"

#include "Model/Glossary.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Vocab/GlossaryRow.h"
#include "UI/Widgets/FocusInView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using Typography::Design;
using Typography::Style;

namespace {

// The secondary (caption) and divider tones of the system colours: the text colour, faded.
QColor faded(const QWidget *widget, qreal alpha)
{
    QColor colour = widget->palette().color(QPalette::WindowText);
    colour.setAlphaF(alpha);
    return colour;
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), faded(this, 0.15)); }
};

} // namespace

GlossaryView::GlossaryView(Glossary &glossary, QWidget *parent)
    : SheetDialog(QStringLiteral("词库"), QSize(520, 380), parent), m_glossary(glossary)
{
    setObjectName(QStringLiteral("glossary"));
    // The field of a rule just added may lie below the visible part of the list.
    FocusInView::install();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(8);
    const QFont headline = Typography::font(Style::headline, Design::plain);
    m_symbol = new QLabel(this);
    header->addWidget(m_symbol);
    auto *title = new QLabel(QStringLiteral("词库"), this);
    title->setFont(headline);
    header->addWidget(title);
    header->addStretch(1);
    m_add = new QPushButton(QStringLiteral("添加规则"), this);
    m_add->setObjectName(QStringLiteral("addRule"));
    m_add->setAutoDefault(false);
    header->addWidget(m_add);
    header->addWidget(makeCloseButton(QStringLiteral("完成"), this));
    column->addLayout(header);

    m_caption = new QLabel(QStringLiteral("译文里出现左边的词，就替换成右边——用来钉住人名、术语的固定译法。"), this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setFont(Typography::font(Style::caption, Design::plain));
    m_caption->setContentsMargins(12, 0, 12, 8);
    column->addWidget(m_caption);
    column->addWidget(new Divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ruleList"));
    // Tab goes from rule to rule, scrolling each into view, not to the list's frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(12, 8, 12, 8);
    m_list->setSpacing(6);
    m_list->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    applyColours();
    connect(m_add, &QPushButton::clicked, this, &GlossaryView::addRule);
    connect(&glossary, &Glossary::rulesChanged, this, &GlossaryView::sync);
    sync();
}

void GlossaryView::changeEvent(QEvent *event)
{
    SheetDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void GlossaryView::applyColours()
{
    m_symbol->setPixmap(Icons::pixmap(QStringLiteral("character.book.closed"), palette().color(QPalette::WindowText),
                                      Typography::pixelSize(Style::headline) + 5, devicePixelRatioF()));
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, faded(this, 0.6));
    m_caption->setPalette(captionPalette);
}

void GlossaryView::addRule()
{
    QList<GlossaryRule> rules = m_glossary.rules();
    rules.append(GlossaryRule{QUuid::createUuid(), QString(), QString()});
    m_glossary.setRules(rules);
    if (!m_rows.isEmpty())
        m_rows.last()->findField()->setFocus();
}

void GlossaryView::remove(const QUuid &id)
{
    // Removed from the keyboard: the focus goes to the remove button that takes its place, so
    // the next rule can go the same way, never back to the top of the sheet.
    const auto focused = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                      [](const GlossaryRow *row) { return row->removeButton()->hasFocus(); });
    const qsizetype place = focused == m_rows.cend() ? -1 : focused - m_rows.cbegin();
    QList<GlossaryRule> rules = m_glossary.rules();
    rules.removeIf([&id](const GlossaryRule &r) { return r.id == id; });
    m_glossary.setRules(rules);
    if (place < 0)
        return;
    if (m_rows.isEmpty())
        m_add->setFocus(Qt::TabFocusReason);
    else
        m_rows.at(std::min(place, m_rows.size() - 1))->removeButton()->setFocus(Qt::TabFocusReason);
}

void GlossaryView::edit(int index, const GlossaryRule &rule)
{
    QList<GlossaryRule> rules = m_glossary.rules();
    // Written back at its place, as long as that place still holds this rule.
    if (index < 0 || index >= rules.size() || rules[index].id != rule.id)
        return;
    rules[index] = rule;
    m_glossary.setRules(rules);
}

void GlossaryView::sync()
{
    const QList<GlossaryRule> &rules = m_glossary.rules();
    // Rows are matched to rules by identifier, in order, so a rule whose identifier repeats still
    // gets a row of its own.
    QList<GlossaryRow *> old = std::exchange(m_rows, {});
    for (int i = 0; i < rules.size(); ++i) {
        const GlossaryRule &rule = rules[i];
        GlossaryRow *row = nullptr;
        for (int j = 0; j < old.size(); ++j) {
            if (old[j]->id() == rule.id) {
                row = old.takeAt(j);
                break;
            }
        }
        if (!row) {
            row = new GlossaryRow(rule, m_list->parentWidget());
            connect(row, &GlossaryRow::edited, this, &GlossaryView::edit);
            connect(row, &GlossaryRow::removeRequested, this, &GlossaryView::remove);
        }
        row->setRule(rule, i);
        if (m_list->indexOf(row) != i) {
            m_list->removeWidget(row);
            m_list->insertWidget(i, row);
        }
        m_rows << row;
    }
    // Rows of rules gone: deleted later, since one of them may be sending the signal now.
    for (GlossaryRow *row : std::as_const(old)) {
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
}
