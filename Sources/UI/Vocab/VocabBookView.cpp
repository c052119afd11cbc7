/*
 * A sheet that lists the vocabulary store's entries as cards, or an empty-state message when there
 * are none. The constructor builds a header with a symbol, title, word count and close button.
 * Below it sits a stacked widget holding the empty page and the card list. The store's
 * `itemsChanged` drives `sync`, which updates the count, hands the items to the list and picks the
 * page. Card signals flow back out: pronounce requests go to the injected or shared pronouncer,
 * and delete requests go to the store, whose change notification in turn triggers `sync`.
 * `paintEvent` fills the canvas colour and draws the header's divider.
 */
#include "UI/Vocab/VocabBookView.h"

#include "Model/Pronouncer.h"
#include "Model/VocabStore.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Vocab/VocabCardList.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/RoleLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using Palette::Role;
using Typography::Design;
using Typography::Style;

namespace {

// A symbol in a palette colour that follows the appearance.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString &symbol, int size, Role role, qreal opacity, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_size(size), m_role(role), m_opacity(opacity)
    {
        // The widget is fixed to the same logical size asked of `Icons`, so the pixmap fills it
        // exactly.
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Opacity is applied on top of the role colour; the empty state uses 0.5 to draw a fainter
        // symbol without a colour of its own.
        painter.setOpacity(m_opacity);
        // The colour is resolved at each paint, so a repaint after an appearance switch picks up
        // the new colour; `Icons` caches each colour separately.
        painter.drawPixmap(0, 0, Icons::pixmap(m_symbol, Palette::color(m_role), m_size, devicePixelRatioF()));
    }

private:
    QString m_symbol;
    int m_size;
    Role m_role;
    qreal m_opacity;
};

// A plain UTF-8 literal, converted with `fromUtf8` where it is used; its line breaks are kept in
// the centred label.
const auto kEmptyText =
    "还没有生词。\n打开任意历史对话 → 切到「复习」→ 点英文单词就能收进来，\n每个词都带着你真实听到它的那句话。";

} // namespace

VocabBookView::VocabBookView(VocabStore &vocab, QWidget *parent, Pronounce pronounce)
    : SheetDialog(QStringLiteral("生词本"), QSize(520, 500), parent)
    , m_vocab(vocab)
    , m_pronounce(pronounce ? std::move(pronounce) : Pronounce(&Pronouncer::say))
{
    setObjectName(QStringLiteral("vocabBook"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(6);
    const QFont headline = Typography::font(Style::headline, Design::rounded);
    header->addWidget(
        new SymbolLabel(QStringLiteral("graduationcap"), headline.pixelSize() + 2, Role::ink, 1.0, m_header));
    header->addWidget(new RoleLabel(QStringLiteral("生词本"), headline, Role::ink, m_header));
    m_count = new RoleLabel(QString(), Typography::font(Style::caption, Design::rounded), Role::muted, m_header);
    m_count->setObjectName(QStringLiteral("count"));
    header->addSpacing(2);
    header->addWidget(m_count);
    header->addStretch(1);
    header->addWidget(makeCloseButton(QStringLiteral("关闭"), m_header));
    column->addWidget(m_header);

    m_content = new QStackedWidget(this);
    m_empty = new QWidget(m_content);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(10);
    empty->addStretch(1);
    empty->addWidget(new SymbolLabel(QStringLiteral("graduationcap"), 32, Role::muted, 0.5, m_empty), 0,
                     Qt::AlignHCenter);
    auto *emptyText = new RoleLabel(QString::fromUtf8(kEmptyText), Typography::font(Style::callout, Design::rounded),
                                    Role::muted, m_empty);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyText);
    empty->addStretch(1);

    m_list = new VocabCardList(m_content);
    m_list->setObjectName(QStringLiteral("cardList"));
    m_list->setAccessibleName(QStringLiteral("生词"));
    // The lambda calls whatever `m_pronounce` holds when the click arrives.
    connect(m_list, &VocabCardList::pronounceRequested, this, [this](const QString &word) { m_pronounce(word); });
    // Only the store is changed here; the card list is rebuilt by `sync` once the store signals
    // `itemsChanged`.
    connect(m_list, &VocabCardList::deleteRequested, this, [this](const QUuid &id) { m_vocab.remove(id); });
    m_content->addWidget(m_empty);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    connect(&vocab, &VocabStore::itemsChanged, this, &VocabBookView::sync);
    // Called once so the sheet opens on the store's current contents rather than waiting for a
    // change.
    sync();
}

QString VocabBookView::countText(qsizetype count)
{
    // For example, 3 gives "3 个词", and 0 gives "0 个词" even though the empty page is shown then.
    return QString::number(count) + QStringLiteral(" 个词");
}

QList<VocabCard *> VocabBookView::cards() const
{
    return m_list->cards();
}

void VocabBookView::sync()
{
    const QList<VocabItem> &items = m_vocab.items();
    m_count->setText(countText(items.size()));
    m_list->setItems(items);
    // The cast gives both branches a common pointer type; an empty store shows the empty page and
    // any entry shows the list.
    m_content->setCurrentWidget(items.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
}

void VocabBookView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Filled on every paint, so the canvas follows the appearance.
    painter.fillRect(rect(), Palette::color(Role::canvas));
    // The divider under the header.
    Painters::hairlineBottom(painter, QRectF(m_header->geometry()));
}
