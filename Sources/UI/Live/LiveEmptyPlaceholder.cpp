#include "UI/Live/LiveEmptyPlaceholder.h"

#include "App/SessionController.h"
#include "UI/Main/MascotView.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QPainter>
#include <QVBoxLayout>

using Typography::Design;
using Typography::Style;

namespace {

// The example pair on a card outlined in `muted` at 0.3, without a fill.
class ExampleCard : public QWidget {
public:
    explicit ExampleCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("exampleCard"));
        setFixedWidth(300);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(4);
        auto *english = new RoleLabel(QStringLiteral("Hello! Nice to meet you."), Typography::font(13, Design::serif),
                                      Palette::Role::muted, this, 0.8);
        auto *chinese = new RoleLabel(QStringLiteral("你好呀！很高兴认识你。"),
                                      Typography::font(15, Design::plain, QFont::Medium), Palette::Role::muted, this);
        layout->addWidget(english);
        layout->addWidget(chinese);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = Palette::color(Palette::Role::muted);
        outline.setAlphaF(0.3);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

LiveEmptyPlaceholder::LiveEmptyPlaceholder(SessionController &controller, double textScale, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("emptyPlaceholder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 56, 0, 0);
    layout->setSpacing(14);
    m_mascot = new MascotView(controller.state(), controller.levelDB(), controller.standby(), 88, this);
    m_hint = new RoleLabel(QString(), QFont(), Palette::Role::muted, this);
    m_hint->setObjectName(QStringLiteral("listeningHint"));
    m_hint->setText(QStringLiteral("正在聆听——有声音就会出字"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    layout->addWidget(m_mascot, 0, Qt::AlignHCenter);
    layout->addWidget(m_hint);
    layout->addWidget(new ExampleCard(this), 0, Qt::AlignHCenter);
    setTextScale(textScale);
    connect(&controller, &SessionController::stateChanged, this, &LiveEmptyPlaceholder::updateMascot);
    connect(&controller, &SessionController::levelDBChanged, this, &LiveEmptyPlaceholder::updateMascot);
    connect(&controller, &SessionController::standbyChanged, this, &LiveEmptyPlaceholder::updateMascot);
}

void LiveEmptyPlaceholder::setTextScale(double scale)
{
    m_hint->setFont(Typography::font(Style::callout, Design::rounded, scale));
}

void LiveEmptyPlaceholder::updateMascot()
{
    m_mascot->setInputs(m_controller.state(), m_controller.levelDB(), m_controller.standby());
}
