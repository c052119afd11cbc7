/*
 * Hosts the three onboarding pages in a stacked widget between the step header and a footer of
 * navigation buttons, with every page change going through setPage. setPage clamps and ignores the
 * current page, then showPage syncs header, stack, buttons and focus, and refresh re-reads the
 * permission centre and logs what it found. Controller requests arrive through
 * onboardingPageChanged and count only when the value differs from the last seen. Return is
 * handled by the sheet itself, pressing the forward button the page shows.
 */
#include "UI/Onboarding/OnboardingView.h"

#include "App/PermissionAccess.h"
#include "App/PermissionCenter.h"
#include "App/SessionController.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Core/Settings.h"
#include "Platform/Translation/TranslationEngines.h"
#include "Platform/Translation/TranslationServerEngine.h"
#include "UI/Main/SheetHost.h"
#include "UI/Onboarding/OnboardingHeader.h"
#include "UI/Onboarding/OnboardingPill.h"
#include "UI/Onboarding/PermissionPage.h"
#include "UI/Onboarding/ReadinessPage.h"
#include "UI/Onboarding/WelcomePage.h"
#include "UI/Settings/HelpText.h"
#include "UI/Settings/HelpView.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/Painters.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The footer's row with a 1 px `hairline` rule along its top.
class Footer : public QWidget {
public:
    explicit Footer(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("footer")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Palette::color(Palette::Role::hairline));
    }
};

QString statusWord(PermissionCenter::Status status)
{
    // Reuses the capsule texts so the log uses the same words the cards show.
    return OnboardingRules::statusPill(status).text;
}

QString readyWord(std::optional<bool> ready)
{
    return OnboardingRules::readyPill(ready).text;
}

} // namespace

const QStringList &OnboardingView::pages()
{
    // The order matters: index i is both the header step and the stacked page, and the rules'
    // pageCount expects three.
    static const QStringList names{QStringLiteral("欢迎"), QStringLiteral("权限"), QStringLiteral("就绪")};
    return names;
}

OnboardingView::OnboardingView(const Dependencies &dependencies, int page, QWidget *parent)
    : SheetDialog(QStringLiteral("新手引导"), QSize(560, 600), parent)
    , m_controller(dependencies.controller)
    , m_centre(dependencies.centre)
    , m_settings(dependencies.settings)
    , m_page(OnboardingRules::clampPage(page))
    , m_lastRequest(dependencies.controller.onboardingPage())
{
    setObjectName(QStringLiteral("onboarding"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new OnboardingHeader(pages(), this);
    layout->addWidget(m_header);

    auto *slot = new QWidget(this);
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(32, 8, 32, 0);
    m_content = new QStackedWidget(slot);
    m_content->setObjectName(QStringLiteral("content"));
    slotLayout->addWidget(m_content);
    m_welcome = new WelcomePage(m_content);
    m_permissionPage = new PermissionPage(m_centre, dependencies.desktop, m_content);
    m_readinessPage = new ReadinessPage(m_centre, m_settings, dependencies.clock, dependencies.engine,
                                        dependencies.readinessInterval, m_content);
    m_content->addWidget(m_welcome);
    m_content->addWidget(m_permissionPage);
    m_content->addWidget(m_readinessPage);
    connect(m_readinessPage, &ReadinessPage::translationHelpRequested, this, [this] {
        // Over the onboarding, which stays open: the window's own sheets come one at a time.
        DiagnosticsLog::shared().log(QStringLiteral("打开使用指南的翻译说明"));
        // WA_DeleteOnClose frees the help sheet once closed; as a child of the onboarding it also
        // goes when the onboarding is destroyed.
        auto *help = new HelpView(this, HelpText::translationSection);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->open();
    });
    layout->addWidget(slot, 1);
    layout->addWidget(makeFooter());

    // m_lastRequest was seeded with the controller's value at construction, so a signal that
    // repeats that value is ignored.
    connect(&m_controller, &SessionController::onboardingPageChanged, this, [this] {
        // Only a new value counts: asking again for the page last asked for changes nothing.
        const int requested = m_controller.onboardingPage();
        if (requested == m_lastRequest)
            return;
        m_lastRequest = requested;
        setPage(OnboardingRules::clampPage(requested));
    });
    // Needs the buttons makeFooter created above. It shows the first page without a refresh; the
    // first refresh comes from showEvent.
    showPage();
}

QWidget *OnboardingView::makeFooter()
{
    auto *footer = new Footer(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(32, 20, 32, 20);
    m_back = new QPushButton(QStringLiteral("上一步"), footer);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setFlat(true);
    m_back->setAutoDefault(false);
    // Tab reaches it, a click does not take the focus: Return stays the next page's after a click.
    m_back->setFocusPolicy(Qt::TabFocus);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFont(Typography::font(Typography::Style::body));
    // On page 0 the target clamps back to 0 and setPage returns early, so no refresh runs.
    connect(m_back, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    row->addWidget(m_back);
    row->addStretch(1);
    m_next = OnboardingPill::make(QStringLiteral("下一步"), true, footer);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setToolTip(QStringLiteral("下一步 (Return)"));
    connect(m_next, &CapsuleButton::clicked, this, [this] { setPage(m_page + 1); });
    m_start = OnboardingPill::make(QStringLiteral("开始使用"), true, footer);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_start->setToolTip(QStringLiteral("开始使用 (Return)"));
    connect(m_start, &CapsuleButton::clicked, this, &QDialog::accept);
    row->addWidget(m_next);
    row->addWidget(m_start);
    return footer;
}

void OnboardingView::setPage(int page)
{
    page = OnboardingRules::clampPage(page);
    // The same page after clamping changes nothing and starts no refresh, so refreshCount counts
    // only real changes.
    if (page == m_page)
        return;
    m_page = page;
    showPage();
    refresh();
}

void OnboardingView::showPage()
{
    // A keyboard user who went on with "下一步" goes on with "开始使用" where it stands, and back.
    const bool onForward = m_next->hasFocus() || m_start->hasFocus();
    // The focus was read above, before any button is hidden, because hiding the focused button
    // moves focus away and a later check would miss it.
    m_header->setPage(m_page);
    m_content->setCurrentIndex(m_page);
    m_back->setVisible(m_page >= 1);
    // Page 2 is the last of pageCount 3: there "下一步" hides and "开始使用" shows in its place.
    m_next->setVisible(m_page < 2);
    m_start->setVisible(m_page >= 2);
    if (onForward)
        (m_page >= 2 ? m_start : m_next)->setFocus(Qt::TabFocusReason);
    // The back button's text colour follows the appearance with the rest.
    QPalette palette = m_back->palette();
    palette.setColor(QPalette::ButtonText, Palette::color(Palette::Role::muted));
    m_back->setPalette(palette);
}

void OnboardingView::refresh()
{
    // Counted here rather than in runRefresh, so the count includes refreshes that have not
    // finished.
    ++m_refreshCount;
    runRefresh();
}

QCoro::Task<> OnboardingView::runRefresh()
{
    // The coroutine can outlive the dialog, so the centre is held in a local reference and after
    // the await only the QPointer says whether the dialog still exists; nothing after that touches
    // members.
    QPointer<OnboardingView> self(this);
    PermissionCenter &centre = m_centre;
    // Read each time: a language changed in the settings meanwhile counts from the next refresh.
    const QString locale = OnboardingRules::checkLocale(m_settings.sourceLocaleID());
    QCoro::Task<> refreshed = centre.refresh(locale);
    co_await refreshed;
    if (!self)
        co_return;
    DiagnosticsLog::shared().log(
        QStringLiteral("引导页检查: 麦克风 %1 · 语音识别 %2 · 电脑声音 %3 · 识别模型 %4 · 翻译 %5")
            .arg(statusWord(centre.microphone()), statusWord(centre.speech()), statusWord(centre.screen()),
                 readyWord(centre.speechModelInstalled()), readyWord(centre.translationPackInstalled())));
}

void OnboardingView::showEvent(QShowEvent *event)
{
    SheetDialog::showEvent(event);
    // showEvent runs on every show, for example after hiding and showing again; the flag limits
    // the initial focus and refresh to the first show.
    if (m_opened)
        return;
    m_opened = true;
    // The sheet itself holds the focus at first, so Return is "下一步" whatever the page shows;
    // Tab then goes from control to control.
    setFocus(Qt::OtherFocusReason);
    refresh();
}

void OnboardingView::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is allowed so Enter on the numeric keypad counts too; any other modifier
    // falls through to the dialog's own handling.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // Presses the forward button the current page shows, so on the last page Return accepts
        // the dialog instead of stepping past the end.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            (m_page >= 2 ? m_start : m_next)->click();
            return;
        }
    }
    SheetDialog::keyPressEvent(event);
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
}

void OnboardingView::registerIn(SheetHost &host, SessionController &controller, Settings &settings,
                                DesktopLinks &desktop)
{
    // Without a permission centre no factory is registered, so the host has nothing to build for
    // the onboarding sheet.
    PermissionCenter *centre = controller.permissions() ? controller.permissions()->center() : nullptr;
    if (!centre)
        return;
    // The factory captures controller, settings and desktop by reference, so they must outlive the
    // host's use of it.
    host.setFactory(
        SheetHost::Sheet::onboarding, [&controller, centre, &settings, &desktop](QWidget *parent) -> QDialog * {
            // The engine kind is decided each time the sheet is built, from the active translation
            // engine: a server engine gives the server texts, anything else the dictionary texts.
            const bool server = dynamic_cast<TranslationServerEngine *>(TranslationEngines::active().get()) != nullptr;
            const Dependencies dependencies{controller,
                                            *centre,
                                            settings,
                                            desktop,
                                            RealClock::shared(),
                                            server ? OnboardingRules::EngineKind::server
                                                   : OnboardingRules::EngineKind::dictionary};
            return new OnboardingView(dependencies, controller.onboardingPage(), parent);
        });
}
