#include "UI/Vocab/GlossaryRow.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

GlossaryRow::GlossaryRow(const GlossaryRule &rule, QWidget *parent) : QWidget(parent), m_rule(rule)
{
    setObjectName(QStringLiteral("glossaryRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A font with Chinese in it: with a fallback for the ideographs the field is measured by the
    // Latin font and Chinese sits high in it, pushed against its left edge.
    const QFont fieldFont = Typography::font(Typography::Style::body, Typography::Design::plain);
    m_find = new QLineEdit(rule.find, this);
    m_find->setFont(fieldFont);
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setPlaceholderText(QStringLiteral("查找（如 莫尔文）"));
    // A placeholder is only a description, and it goes as soon as the field holds text.
    m_find->setAccessibleName(QStringLiteral("查找"));
    row->addWidget(m_find, 1);
    m_arrow = new QLabel(this);
    row->addWidget(m_arrow);
    m_replace = new QLineEdit(rule.replace, this);
    m_replace->setFont(fieldFont);
    m_replace->setObjectName(QStringLiteral("replace"));
    m_replace->setPlaceholderText(QStringLiteral("替换为（如 Morvin）"));
    m_replace->setAccessibleName(QStringLiteral("替换为"));
    row->addWidget(m_replace, 1);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setAutoRaise(true);
    // Tab reaches it, a click does not take the focus from the field being typed in.
    m_remove->setFocusPolicy(Qt::TabFocus);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setIconSize(QSize(16, 16));
    row->addWidget(m_remove);
    paintSymbols();
    nameRemoveButton();

    // textEdited, not textChanged: only the person's typing writes, never setRule().
    connect(m_find, &QLineEdit::textEdited, this, [this] { report(); });
    connect(m_replace, &QLineEdit::textEdited, this, [this] { report(); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_rule.id); });
}

void GlossaryRow::setRule(const GlossaryRule &rule, int index)
{
    m_rule = rule;
    m_index = index;
    if (m_find->text() != rule.find)
        m_find->setText(rule.find);
    if (m_replace->text() != rule.replace)
        m_replace->setText(rule.replace);
    nameRemoveButton();
}

QString GlossaryRow::removeName(const GlossaryRule &rule)
{
    const QString find = rule.find.trimmed();
    const QString replace = rule.replace.trimmed();
    if (find.isEmpty() && replace.isEmpty())
        return QStringLiteral("删除空规则");
    const QString empty = QStringLiteral("（空）");
    return QStringLiteral("删除规则：%1 → %2").arg(find.isEmpty() ? empty : find, replace.isEmpty() ? empty : replace);
}

void GlossaryRow::nameRemoveButton()
{
    // Every row has one: a screen reader tells them apart by the rule they remove.
    m_remove->setAccessibleName(removeName(m_rule));
}

void GlossaryRow::report()
{
    m_rule.find = m_find->text();
    m_rule.replace = m_replace->text();
    nameRemoveButton();
    emit edited(m_index, m_rule);
}

void GlossaryRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        paintSymbols();
}

void GlossaryRow::paintSymbols()
{
    // The tertiary style: the text colour, faded.
    QColor tertiary = palette().color(QPalette::WindowText);
    tertiary.setAlphaF(0.3);
    m_arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow.right"), tertiary, 13, devicePixelRatioF()));
    m_remove->setIcon(
        QIcon(Icons::pixmap(QStringLiteral("minus.circle"), QColor(0xE5, 0x48, 0x4D), 16, devicePixelRatioF())));
}
