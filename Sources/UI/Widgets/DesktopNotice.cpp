/*
 * Builds a non-modal dialog 440 pixels wide whose entries are added one by one above a default OK
 * button. Each add() appends the message and the copyable text to two parallel lists, so index i
 * in both belongs to the same entry. It then adds a wrapped label and, when the copyable text is
 * non-empty, a read-only field with its own copy button.
 */
#include "UI/Widgets/DesktopNotice.h"

#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DesktopNotice::DesktopNotice(QWidget *parent, const QString &title) : QDialog(parent)
{
    setObjectName(QStringLiteral("desktopNotice"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setFixedWidth(440);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(12);
    m_entries = new QVBoxLayout;
    m_entries->setSpacing(12);
    column->addLayout(m_entries);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("好"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);
}

void DesktopNotice::add(const QString &message, const QString &copyable, const QString &copyableName)
{
    m_messages << message;
    // An empty copyable is recorded as well, so both lists keep exactly one item per entry.
    m_copyables << copyable;
    const QFont body = Typography::font(Typography::Style::body, Typography::Design::plain);
    m_entries->addWidget(RoleLabel::wrapped(message, body, Palette::Role::ink, this));
    if (copyable.isEmpty())
        return;
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *field = new QLineEdit(copyable, this);
    field->setObjectName(QStringLiteral("copyable"));
    field->setReadOnly(true);
    field->setAccessibleName(copyableName);
    field->setAccessibleDescription(message);
    // Puts the cursor at the start, so a long path or address shows its beginning.
    field->setCursorPosition(0);
    row->addWidget(field, 1);
    auto *copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setAccessibleName(QStringLiteral("复制") + copyableName);
    // Not auto-default, so Return still goes to OK even while the copy button has focus.
    copy->setAutoDefault(false);
    // The text is captured by value, so the button copies exactly what was passed to this add().
    connect(copy, &QPushButton::clicked, this, [copyable] { QGuiApplication::clipboard()->setText(copyable); });
    row->addWidget(copy);
    m_entries->addLayout(row);
}
