/*
 * Shows one line for review: its tokens as buttons in a flow layout, a pronounce button and, when
 * the segment has a translation, a reveal capsule that takes turns with the translation text. Word
 * buttons toggle their word in the shared CollectedWords, and every row redraws its saved marks
 * whenever the book signals a change. Revealing goes through the shared RevealedLines. The capsule
 * or a plain click on the translation toggles the line's id, and each row reacts only to toggled
 * signals carrying its own id, so a line's state lasts as long as the set does.
 */
#include "UI/History/ReviewSegmentRow.h"

#include "Model/Pronouncer.h"
#include "UI/History/CollectedWords.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/ReviewWordButton.h"
#include "UI/History/ReviewWords.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/FlowLayout.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

using Palette::Role;

namespace {

// The capsule's look: small icon, a rounded 12 pt font, and a half-opaque hairline background
// behind muted text.
CapsuleButton::Look revealLook()
{
    CapsuleButton::Look look;
    look.iconSize = 10;
    look.font = Typography::font(12, Typography::Design::rounded);
    look.spacing = 5;
    look.paddingH = 10;
    look.paddingV = 5;
    look.background = Role::hairline;
    look.backgroundOpacity = 0.5;
    look.foreground = Role::muted;
    return look;
}

} // namespace

ReviewSegmentRow::ReviewSegmentRow(const Segment &segment, const QString &recordTitle, CollectedWords &words,
                                   RevealedLines &revealed, QWidget *parent, Pronounce pronounce)
    : QWidget(parent)
    , m_segment(segment)
    , m_recordTitle(recordTitle)
    , m_words(words)
    , m_revealed(revealed)
    , m_say(pronounce ? std::move(pronounce) : Pronounce(&Pronouncer::say))
{
    setObjectName(QStringLiteral("reviewRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *flowHolder = new QWidget(this);
    flowHolder->setObjectName(QStringLiteral("words"));
    auto *flow = new FlowLayout(5, 6, flowHolder);
    // Every token gets a button, but only a word is connected to the book; other tokens still go
    // into m_buttons, so refreshSaved reaches them too.
    for (const QString &token : ReviewWords::tokens(segment.english)) {
        const bool word = ReviewWords::isWord(token);
        auto *button = new ReviewWordButton(token, word, flowHolder);
        if (word)
            connect(button, &QAbstractButton::clicked, this,
                    [this, token] { m_words.toggle(token, m_segment, m_recordTitle); });
        flow->addWidget(button);
        m_buttons << button;
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the holder grow taller as the flow wraps onto more lines at a narrower
    // width.
    policy.setHeightForWidth(true);
    flowHolder->setSizePolicy(policy);
    top->addWidget(flowHolder, 1, Qt::AlignTop);
    m_pronounce = new IconButton(QStringLiteral("speaker.wave.2"), QStringLiteral("朗读这句"), this, 12);
    m_pronounce->setObjectName(QStringLiteral("pronounce"));
    connect(m_pronounce, &QAbstractButton::clicked, this, [this] { m_say(m_segment.english); });
    top->addWidget(m_pronounce, 0, Qt::AlignTop);
    column->addLayout(top);

    // Without a translation there is no capsule, no translation label and no reveal connection;
    // showReveal is called only from inside this branch.
    if (segment.chinese) {
        m_revealButton =
            new CapsuleButton(QStringLiteral("想一想意思，点击对答案"), QStringLiteral("eye"), revealLook(), this);
        m_revealButton->setObjectName(QStringLiteral("reveal"));
        column->addWidget(m_revealButton, 0, Qt::AlignLeft);
        QFont body = Typography::font(Typography::Style::body, Typography::Design::plain);
        body.setWeight(QFont::Medium);
        m_translation = new RoleLabel(*segment.chinese, body, Role::ink, this);
        m_translation->setObjectName(QStringLiteral("translation"));
        m_translation->setWordWrap(true);
        m_translation->setSelectable(true);
        m_translation->setCursor(Qt::PointingHandCursor);
        // The filter lets this row see the clicks on the label, which eventFilter turns into a
        // toggle.
        m_translation->installEventFilter(this);
        column->addWidget(m_translation);
        // The button does not change what shows: toggle emits, and the handler below then calls
        // showReveal for this row's id.
        connect(m_revealButton, &QAbstractButton::clicked, this, [this] { m_revealed.toggle(m_segment.id); });
        connect(&revealed, &RevealedLines::toggled, this, [this](const QUuid &id) {
            if (id == m_segment.id)
                showReveal();
        });
        // The start state comes from the shared set, so a row built in a later batch shows a
        // translation that is already revealed.
        showReveal();
    }

    // Any change to the book refreshes every row, not only the one whose button was clicked.
    connect(&words, &CollectedWords::changed, this, &ReviewSegmentRow::refreshSaved);
    refreshSaved();
}

bool ReviewSegmentRow::isRevealed() const
{
    return m_revealed.contains(m_segment.id);
}

void ReviewSegmentRow::refreshSaved()
{
    // Every token follows the book, words or not.
    for (ReviewWordButton *button : std::as_const(m_buttons))
        button->setSaved(m_words.contains(button->text()));
}

void ReviewSegmentRow::showReveal()
{
    // One of the two, never both: a hidden one takes no room.
    const bool shown = isRevealed();
    m_revealButton->setVisible(!shown);
    m_translation->setVisible(shown);
}

bool ReviewSegmentRow::eventFilter(QObject *watched, QEvent *event)
{
    // A plain click on the revealed translation hides it; a drag that selects text does not.
    if (watched == m_translation && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_translation->hasSelectedText())
        m_revealed.toggle(m_segment.id);
    // The event always goes on to the label, so selection and its other handling still work.
    return QWidget::eventFilter(watched, event);
}
