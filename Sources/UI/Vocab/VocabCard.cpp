/*
 * One vocabulary entry as a card. It shows the word with pronounce and delete buttons, then the
 * English sentence with the word emphasised when it is found. An optional Chinese sentence and an
 * origin line of record title and local date follow. Button clicks emit `pronounceRequested` with
 * the word and `deleteRequested` with the entry's id. A plain Delete key on the card also asks for
 * deletion. Plain Up and Down, on the card or on either button, emit `stepRequested` with -1 or 1
 * so the surrounding list can move between cards. The card keeps its own copy of the item, and
 * `paintEvent` draws the card background.
 */
#include "UI/Vocab/VocabCard.h"

#include "Model/TranscriptExporter.h"
#include "UI/Theme/Typography.h"
#include "UI/Vocab/VocabHighlight.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/PressKeys.h"
#include "UI/Widgets/RoleLabel.h"
#include "UI/Widgets/SentenceText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using Palette::Role;
using Typography::Design;
using Typography::Style;

VocabCard::VocabCard(const VocabItem &item, QWidget *parent) : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("vocabCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QFont wordFont = Typography::font(Style::title3, Design::rounded);
    // DemiBold replaces the Normal weight that `font()` gives title3.
    wordFont.setWeight(QFont::DemiBold);
    auto *word = new RoleLabel(item.word, wordFont, Role::ink, this);
    word->setObjectName(QStringLiteral("word"));
    top->addWidget(word);
    m_pronounce = new IconButton(QStringLiteral("speaker.wave.2"), QString(), this, 11);
    m_pronounce->setObjectName(QStringLiteral("pronounce"));
    // Without a help text, a name for assistive technology all the same, saying which word.
    m_pronounce->setAccessibleName(QStringLiteral("朗读 ") + item.word);
    top->addWidget(m_pronounce);
    top->addStretch(1);
    m_delete = new IconButton(QStringLiteral("trash"), QString(), this, 11);
    m_delete->setObjectName(QStringLiteral("delete"));
    m_delete->setAccessibleName(QStringLiteral("删除 ") + item.word);
    top->addWidget(m_delete);
    column->addLayout(top);

    const QFont sentenceFont = Typography::font(Style::callout, Design::serif);
    auto *sentence = new SentenceText(sentenceFont, Role::muted, this);
    sentence->setObjectName(QStringLiteral("sentenceEN"));
    // A screen reader reads the text itself through the field; the name says what it is.
    sentence->setAccessibleName(QStringLiteral("例句"));
    std::optional<SentenceText::Emphasis> emphasis;
    // The found range is a start and length within `sentenceEN`; when nothing is found, `emphasis`
    // stays empty and the sentence is shown plain.
    if (const auto range = VocabHighlight::range(item.sentenceEN, item.word)) {
        QFont bold = sentenceFont;
        bold.setBold(true);
        // The emphasis uses the same serif callout font made bold, so only the weight and the
        // accent colour set the word apart.
        emphasis = SentenceText::Emphasis{range->start, range->length, bold, Role::accent};
    }
    sentence->setSentence(item.sentenceEN, emphasis);
    column->addWidget(sentence);

    // Without a Chinese sentence no label is added at all, so the card leaves no blank line.
    if (item.sentenceZH) {
        auto *chinese =
            new RoleLabel(*item.sentenceZH, Typography::font(Style::callout, Design::plain), Role::ink, this, 0.85);
        chinese->setObjectName(QStringLiteral("sentenceZH"));
        chinese->setWordWrap(true);
        chinese->setSelectable(true);
        column->addWidget(chinese);
    }

    // `QLocale()` is the default locale at construction time; the text is not rebuilt later.
    auto *origin = new RoleLabel(originText(item, QLocale()), Typography::font(Style::caption2, Design::rounded),
                                 Role::muted, this, 0.7);
    origin->setObjectName(QStringLiteral("origin"));
    origin->setWordWrap(true);
    column->addWidget(origin);

    // A button takes Up and Down for the next control; here they go to the card above or below.
    m_pronounce->installEventFilter(this);
    m_delete->installEventFilter(this);
    // The word is captured by value when the connection is made.
    connect(m_pronounce, &QAbstractButton::clicked, this, [this, w = item.word] { emit pronounceRequested(w); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_item.id); });
}

QString VocabCard::originText(const VocabItem &item, const QLocale &locale)
{
    // Converted to local time before taking the day. For example, 23:30 UTC falls on the next
    // calendar day at UTC+8.
    const QDate day = item.date.toLocalTime().date();
    return item.recordTitle + QStringLiteral(" · ")
           + locale.toString(day, TranscriptExporter::mediumDateFormat(locale));
}

QString VocabCard::sentencesText(const VocabItem &item)
{
    // A single newline joins the two sentences; without Chinese only the English is returned.
    return item.sentenceZH ? item.sentenceEN + QLatin1Char('\n') + *item.sentenceZH : item.sentenceEN;
}

namespace {

bool upOrDown(const QKeyEvent *event)
{
    // Shared by the card's own key handler and the buttons' filter, so both treat the same presses
    // as steps.
    return PressKeys::isPlain(event) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down);
}

} // namespace

void VocabCard::keyPressEvent(QKeyEvent *event)
{
    if (PressKeys::isPlain(event) && event->key() == Qt::Key_Delete)
        emit deleteRequested(m_item.id);
    else if (upOrDown(event))
        emit stepRequested(event->key() == Qt::Key_Up ? -1 : 1);
    else
        return QWidget::keyPressEvent(event);
    // Accepted so a handled Delete or step key doesn't also reach the parent list.
    event->accept();
}

bool VocabCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && upOrDown(static_cast<QKeyEvent *>(event))) {
        emit stepRequested(static_cast<QKeyEvent *>(event)->key() == Qt::Key_Up ? -1 : 1);
        // Returning true keeps the button from handling the arrow key itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VocabCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Drawn first, under the child labels and buttons.
    Painters::card(painter, QRectF(rect()));
}
