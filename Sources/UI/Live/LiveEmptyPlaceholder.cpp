/*
 * Shows a mascot, a listening hint and a sample card while the live list is empty. The mascot
 * starts from the controller's state, level and standby flag. Any change to one of these three
 * re-sends all three through updateMascot. The text scale applies only to the hint.
 */
#include "UI/Live/LiveEmptyPlaceholder.h"

#include "App/SessionController.h"
#include "UI/Main/MascotView.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"
#include "UI/Widgets/SampleCard.h"

#include <QVBoxLayout>

using Typography::Design;
using Typography::Style;

LiveEmptyPlaceholder::LiveEmptyPlaceholder(SessionController &controller, double textScale, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("emptyPlaceholder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 56, 0, 0);
    layout->setSpacing(14);
    // The 88 here is passed through to MascotView as given.
    m_mascot = new MascotView(controller.state(), controller.levelDB(), controller.standby(), 88, this);
    m_hint = new RoleLabel(QString(), QFont(), Palette::Role::muted, this);
    m_hint->setObjectName(QStringLiteral("listeningHint"));
    m_hint->setText(QStringLiteral("正在聆听——有声音就会出字"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    layout->addWidget(m_mascot, 0, Qt::AlignHCenter);
    layout->addWidget(m_hint);
    layout->addWidget(new SampleCard(QStringLiteral("exampleCard"), this), 0, Qt::AlignHCenter);
    // The hint was built with a default QFont; this call applies the real font at the initial
    // scale.
    setTextScale(textScale);
    // Each of the three signals triggers a refresh of all three inputs together, so the mascot
    // always receives the controller's current values side by side.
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
