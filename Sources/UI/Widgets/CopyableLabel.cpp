/*
 * A selectable, word-wrapping plain-text label whose copy key and context menu put only plain
 * characters on the clipboard, with the selection's paragraph separators turned into newlines.
 */
#include "UI/Widgets/CopyableLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

CopyableLabel::CopyableLabel(const QFont &font, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(font);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QString CopyableLabel::selectedPlainText() const
{
    // A selection parts its lines with the paragraph separator.
    return selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

void CopyableLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        // Copy with no selection is still accepted: the key goes no further, and the clipboard
        // keeps what it held.
        if (hasSelectedText())
            QGuiApplication::clipboard()->setText(selectedPlainText());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CopyableLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // A new menu is built for each request and deleted when it closes.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("copyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("复制"), this, [this] {
        QGuiApplication::clipboard()->setText(hasSelectedText() ? selectedPlainText() : text());
    });
    // Selects from the first character to the end of the text.
    menu->addAction(QStringLiteral("全选"), this, [this] { setSelection(0, int(text().size())); });
    menu->popup(event->globalPos());
    event->accept();
}
