/*
 * A fixed 420 × 240 sheet shows its title in bold above a word-wrapped body and a right-aligned
 * close button. Plain-text format keeps both strings from being read as rich text.
 */
#include "UI/PlaceholderSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderSheet::PlaceholderSheet(const QString &title, const QString &text, QWidget *parent)
    : SheetDialog(title, QSize(420, 240), parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *body = new QLabel(text, this);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    // Stretch 1 gives the body all spare height, which pushes the button row to the bottom.
    layout->addWidget(body, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(makeCloseButton(QStringLiteral("关闭"), this));
    layout->addLayout(row);
}
