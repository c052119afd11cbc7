#include "UI/Main/ContentView.h"

#include "App/SessionController.h"
#include "Model/Pronouncer.h"
#include "Platform/Core/Settings.h"
#include "UI/History/DetailAttachments.h"
#include "UI/History/HistoryView.h"
#include "UI/History/HomeView.h"
#include "UI/Main/AlertBanner.h"
#include "UI/Main/LivePlaceholder.h"
#include "UI/Main/MainToolbar.h"
#include "UI/Main/MascotView.h"
#include "UI/Main/SheetHost.h"
#include "UI/Main/SilenceBanner.h"
#include "UI/Main/StatusBarView.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Settings/SettingsPaneLinks.h"
#include "UI/Settings/SettingsSheets.h"
#include "UI/Theme/Palette.h"
#include "UI/Vocab/GlossaryView.h"
#include "UI/Vocab/VocabBookView.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/EmptyState.h"
#include "UI/Widgets/FocusInView.h"
#include "UI/Widgets/TabOrder.h"

#include <QPainter>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

ContentView::ContentView(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_settings(settings)
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(500, 380);
    TextFieldKeyGuard::install();
    FocusInView::install();
    // The window's keys (Return, Space) work from the start: no text field holds the keyboard
    // until the user puts it there, and a click on the canvas takes it back.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new MainToolbar(controller, this);
    m_links = std::make_unique<SettingsPaneLinks>(desktop, controller);
    m_alertBanner = new AlertBanner(controller, *m_links, this);
    m_silenceBanner = new SilenceBanner(this);
    m_middle = new QStackedWidget(this);
    m_middle->setObjectName(QStringLiteral("middle"));

    auto *home = new EmptyState(QStringLiteral("还没有对话"),
                                QStringLiteral("点「新对话」开始聆听，结束后会存在这里。"), m_middle);
    home->setObjectName(QStringLiteral("homePlaceholder"));
    home->setFigure(new MascotView(SessionState::idle, -90.0f, false, 88));
    m_homeView = home;
    auto *live = new LivePlaceholder(controller, m_middle);
    live->setFontScale(settings.mainFontScale());
    connect(this, &ContentView::mainFontScaleChanged, live, &LivePlaceholder::setFontScale);
    m_transcriptList = live;
    m_middle->addWidget(m_homeView);
    m_middle->addWidget(m_transcriptList);
    m_statusBar = new StatusBarView(controller, this);

    layout->addWidget(m_toolbar);
    layout->addWidget(m_alertBanner);
    layout->addWidget(m_silenceBanner);
    layout->addWidget(m_middle, 1);
    layout->addWidget(m_statusBar);

    m_sheets = new SheetHost(controller, this);
    OnboardingView::registerIn(*m_sheets, controller, settings, desktop);
    SettingsSheets::install(*m_sheets, controller, *m_links);
    m_sheets->setFactory(SheetHost::Sheet::glossary,
                         [&controller](QWidget *parent) { return new GlossaryView(*controller.glossary(), parent); });
    m_sheets->setFactory(SheetHost::Sheet::vocab,
                         [&controller](QWidget *parent) { return new VocabBookView(*controller.vocab(), parent); });
    connect(m_sheets, &SheetHost::sheetClosed, this, [this](SheetHost::Sheet sheet) {
        // Whatever closed it, the onboarding is not offered again.
        if (sheet == SheetHost::Sheet::onboarding)
            m_settings.setOnboardingVersion(onboardingDone);
    });

    auto *homeView = new HomeView(controller, settings, desktop, m_middle);
    homeView->setDetailSetup(&DetailAttachments::attach);
    setHomeView(homeView);
    m_sheets->setFactory(SheetHost::Sheet::history, [&controller, &desktop](QWidget *parent) {
        return new HistoryView(*controller.history(), desktop, parent);
    });

    connect(&settings, &Settings::changed, this, [this](const QString &key) {
        if (key == QLatin1String(Settings::kMainFontScale))
            emit mainFontScaleChanged(mainFontScale());
    });
    connect(&controller, &SessionController::stateChanged, this, &ContentView::updateMiddle);
    connect(&controller, &SessionController::alertChanged, this, &ContentView::updateAlert);
    connect(&controller, &SessionController::silentHintChanged, this, &ContentView::updateSilence);
    updateMiddle();
    updateAlert();
    updateSilence();
}

ContentView::~ContentView() = default;

DesktopLinks &ContentView::links() const
{
    return *m_links;
}

double ContentView::mainFontScale() const
{
    return m_settings.mainFontScale();
}

QWidget *ContentView::middle() const
{
    return m_middle->currentWidget();
}

void ContentView::setHomeView(QWidget *view)
{
    replace(m_homeView, view);
}

void ContentView::setTranscriptList(QWidget *view)
{
    replace(m_transcriptList, view);
}

void ContentView::replace(QWidget *&slot, QWidget *view)
{
    const int index = m_middle->indexOf(slot);
    m_middle->insertWidget(index, view);
    m_middle->removeWidget(slot);
    delete slot;
    slot = view;
    updateMiddle();
}

void ContentView::updateMiddle()
{
    QWidget *shown = m_controller.state() == SessionState::idle ? m_homeView : m_transcriptList;
    if (m_middle->currentWidget() == shown)
        return;
    // A word read aloud from a sheet is not heard by the conversation that starts.
    if (shown == m_transcriptList)
        Pronouncer::hush();
    const QWidget *focused = window()->focusWidget();
    const bool focusInMiddle = focused && m_middle->isAncestorOf(focused);
    m_middle->setCurrentWidget(shown);
    // The stack would hand the keyboard to the new view's first field (the search field after
    // every conversation). Back at the list it goes to 新对话 instead, so Return starts the next
    // one and a screen reader names where it is; while the conversation gets ready, the window
    // holds it.
    if (!focusInMiddle)
        return;
    if (shown == m_homeView && m_toolbar->mainButton()->isVisibleTo(this))
        m_toolbar->mainButton()->setFocus(Qt::OtherFocusReason);
    else
        setFocus();
}

void ContentView::updateAlert()
{
    const std::optional<AppAlert> alert = m_controller.alert();
    if (alert)
        m_alertBanner->setAlert(*alert);
    m_alertBanner->setVisible(alert.has_value());
}

void ContentView::updateSilence()
{
    const std::optional<QString> hint = m_controller.silentHint();
    if (hint)
        m_silenceBanner->setHint(*hint);
    m_silenceBanner->setVisible(hint.has_value());
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once the window itself is on the screen: a sheet shown before its window is mapped ends up
    // under it, where the window covers it.
    if (!event->spontaneous() && m_settings.onboardingVersion() < onboardingDone)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_settings.onboardingVersion() < onboardingDone)
                    m_controller.setShowOnboarding(true);
            },
            Qt::QueuedConnection);
}

bool ContentView::focusNextPrevChild(bool next)
{
    // Tab follows the screen: the toolbar, the banners, the middle with the capsule over the live
    // list, then the status bar, however late the middle's controls were made.
    TabOrder::arrange({m_toolbar, m_alertBanner, m_silenceBanner, m_middle,
                       findChild<QWidget *>(QStringLiteral("jumpToLatest"), Qt::FindDirectChildrenOnly), m_statusBar});
    return QWidget::focusNextPrevChild(next);
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
}
