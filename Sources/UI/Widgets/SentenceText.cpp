/*
 * Shows one sentence as read-only, selectable plain text whose height follows its width.
 * setSentence stores the text and optional emphasis, and render rebuilds the whole document from
 * those two, so a later palette change only needs another render. The layout asks heightForWidth,
 * which measures a clone of the document at the width it offers, and sizeHint asks it at the
 * current width.
 */
#include "UI/Widgets/SentenceText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>
#include <memory>

SentenceText::SentenceText(const QFont &font, Palette::Role role, QWidget *parent)
    : QTextEdit(parent), m_font(font), m_role(role)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A click takes the focus, so Ctrl+C reaches the selection it made; Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // The card or row beneath shows through.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    // The height may not drop below the hint, and with height-for-width on, the layout takes that
    // height from heightForWidth at the width it gives.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SentenceText::setSentence(const QString &text, std::optional<Emphasis> emphasis)
{
    m_text = text;
    m_emphasis = std::move(emphasis);
    render();
}

void SentenceText::render()
{
    QTextDocument *doc = document();
    doc->clear();
    doc->setDefaultFont(m_font);
    QTextCursor cursor(doc);
    QTextCharFormat plain;
    plain.setFont(m_font);
    plain.setForeground(Palette::color(m_role));
    cursor.insertText(m_text, plain);
    // An empty stretch is skipped. The range counts the stored text's characters, which match
    // document positions because the text went in whole as the first insertion.
    if (m_emphasis && m_emphasis->length > 0) {
        QTextCharFormat strong;
        strong.setFont(m_emphasis->font);
        strong.setForeground(Palette::color(m_emphasis->role));
        cursor.setPosition(int(m_emphasis->start));
        // Anchor at start and move to start plus length: start 4 and length 3 select positions 4,
        // 5 and 6, and only those are restyled.
        cursor.setPosition(int(m_emphasis->start + m_emphasis->length), QTextCursor::KeepAnchor);
        cursor.setCharFormat(strong);
    }
    updateGeometry();
}

int SentenceText::heightForWidth(int width) const
{
    // Measured on a copy: the shown document keeps its own width.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    // A negative text width turns wrapping off in QTextDocument, so anything below 1 is raised to
    // 1.
    copy->setTextWidth(std::max(1, width));
    // Rounded up, so a measured 37.2 becomes 38 and the last line is not clipped.
    return int(std::ceil(copy->size().height()));
}

QSize SentenceText::sizeHint() const
{
    // Before the first layout the width can be tiny, and 100 keeps the first hint from being a
    // word per line.
    const int width = std::max(this->width(), 100);
    return {width, heightForWidth(width)};
}

QSize SentenceText::minimumSizeHint() const
{
    // The height comes from heightForWidth once the width is known.
    return {0, fontMetrics().lineSpacing()};
}

void SentenceText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // The colours come from Palette::color when rendering, so rendering again picks up the new
    // ones.
    if (event->type() == QEvent::ApplicationPaletteChange)
        render();
}

QMimeData *SentenceText::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    // The selection's own text, its paragraph separators made line breaks.
    data->setText(textCursor().selection().toPlainText());
    return data;
}
