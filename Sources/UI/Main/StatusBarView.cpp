/*
 * Builds the bottom status strip and keeps three parts of it current from controller signals: the
 * phrase, the listened time and the mascot. Each update method rereads all of its inputs from the
 * controller, so any signal connected to it refreshes it fully. Clicking the mascot or the
 * stethoscope button, or pressing Ctrl+D, raises the controller's diagnostics flag, the one
 * SheetHost watches. StatusText formats both texts.
 */
#include "UI/Main/StatusBarView.h"

#include "App/SessionController.h"
#include "UI/Main/LocalBadge.h"
#include "UI/Main/MascotView.h"
#include "UI/Main/StatusText.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/DigitsLabel.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/Painters.h"

#include <QHBoxLayout>
#include <QPainter>

StatusBarView::StatusBarView(SessionController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("statusBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);

    // The mascot starts from the controller's current state, level and standby; updateMascot
    // pushes later changes to it.
    m_mascot = new MascotView(controller.state(), controller.levelDB(), controller.standby(), 30, this);
    m_mascot->setObjectName(QStringLiteral("mascot"));
    m_mascot->setBackdrop(Palette::Role::canvas);
    m_mascot->setToolTip(QStringLiteral("运行状况"));
    m_mascot->setCursor(Qt::PointingHandCursor);
    connect(m_mascot, &MascotView::clicked, this, [this] { m_controller.setShowDiagnostics(true); });

    const QFont caption = Typography::font(Typography::Style::caption);
    m_statusPhrase = new ElidedLabel(caption, Palette::Role::muted, this);
    m_statusPhrase->setObjectName(QStringLiteral("statusPhrase"));
    m_timeString = new DigitsLabel(caption, Typography::font(Typography::Style::caption, Typography::Design::mono),
                                   Palette::Role::muted, this);
    m_timeString->setObjectName(QStringLiteral("timeString"));
    m_badge = new LocalBadge(this);
    m_diagnostics = new IconButton(QStringLiteral("stethoscope"), QStringLiteral("运行状况 (Ctrl+D)"), this);
    m_diagnostics->setObjectName(QStringLiteral("diagnosticsButton"));
    m_diagnostics->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    connect(m_diagnostics, &IconButton::clicked, this, [this] { m_controller.setShowDiagnostics(true); });

    layout->addWidget(m_mascot);
    // Stretch 1 gives the phrase all spare width; the elided label shortens it when the bar is
    // narrow.
    layout->addWidget(m_statusPhrase, 1);
    layout->addWidget(m_timeString);
    layout->addWidget(m_badge);
    layout->addWidget(m_diagnostics);

    for (auto signal :
         {&SessionController::stateChanged, &SessionController::sourceChanged, &SessionController::standbyChanged,
          &SessionController::recognitionActiveChanged, &SessionController::statusMessageChanged})
        connect(&controller, signal, this, &StatusBarView::updatePhrase);
    // The phrase ends with the count of lines waiting for translation, so the translator's waiting
    // signal refreshes it too.
    connect(controller.translator(), &LiveTranslator::waitingChanged, this, &StatusBarView::updatePhrase);
    for (auto signal : {&SessionController::stateChanged, &SessionController::elapsedChanged})
        connect(&controller, signal, this, &StatusBarView::updateTime);
    // The time text includes the line count, which comes from the store, so new segments refresh
    // it.
    connect(controller.store(), &TranscriptStore::segmentsChanged, this, &StatusBarView::updateTime);
    for (auto signal :
         {&SessionController::stateChanged, &SessionController::levelDBChanged, &SessionController::standbyChanged})
        connect(&controller, signal, this, &StatusBarView::updateMascot);
    // Initial fill of both texts; the mascot needs no call here because its constructor already
    // received its inputs.
    updatePhrase();
    updateTime();
}

QString StatusBarView::phrase() const
{
    return m_statusPhrase->text();
}

QString StatusBarView::timeText() const
{
    // isVisibleTo looks only up to this widget, so the result does not depend on whether the
    // window is shown. A hidden time means no conversation runs, and the result is then empty.
    return m_timeString->isVisibleTo(this) ? m_timeString->text() : QString();
}

void StatusBarView::updatePhrase()
{
    m_statusPhrase->setText(StatusText::statusPhrase(m_controller.state(), m_controller.source(),
                                                     m_controller.standby(), m_controller.recognitionActive(),
                                                     m_controller.statusMessage())
                            + StatusText::waitingTranslations(m_controller.translator()->waiting()));
}

void StatusBarView::updateTime()
{
    const SessionState state = m_controller.state();
    // The time shows only while listening or paused; in idle and preparing it is hidden and keeps
    // its last text.
    const bool running = state == SessionState::listening || state == SessionState::paused;
    m_timeString->setVisible(running);
    if (running)
        m_timeString->setText(
            StatusText::listenedLine(m_controller.elapsed(), m_controller.store()->segments().size()));
}

void StatusBarView::updateMascot()
{
    m_mascot->setInputs(m_controller.state(), m_controller.levelDB(), m_controller.standby());
}

void StatusBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
    // A canvas fill plus a hairline along the top edge separates the bar from the content above
    // it.
    Painters::hairlineTop(painter, rect());
}
