/*
 * Builds the readiness page and keeps it in step with the permission centre. The model card
 * carries a recheck capsule and a progress bar in its action area, with a hint below it, and the
 * translation card carries a guide capsule and a hint; update() then sets the cards from the
 * centre's current values and runs again on each of three centre signals. While the page is
 * visible, refreshLoop asks the centre to refresh every m_interval seconds. m_generation rises on
 * each show and hide, which tells an older loop to end.
 */
#include "UI/Onboarding/ReadinessPage.h"

#include "App/PermissionCenter.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/Settings.h"
#include "UI/Onboarding/OnboardingPill.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Onboarding/ReadinessRow.h"
#include "UI/Onboarding/TipLine.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/Divider.h"
#include "UI/Widgets/RoleLabel.h"
#include "UI/Widgets/ThinBar.h"

#include <QPointer>
#include <QVBoxLayout>

using Typography::Style;

namespace {

// Hints are indented by 4 and can be selected with the mouse but not edited.
RoleLabel *hintLabel(const QString &text, QWidget *parent)
{
    auto *label = RoleLabel::wrapped(text, Typography::font(Style::caption), Palette::Role::muted, parent);
    label->setContentsMargins(4, 0, 0, 0);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ReadinessPage::ReadinessPage(PermissionCenter &centre, Settings &settings, Clock &clock,
                             OnboardingRules::EngineKind engine, double interval, QWidget *parent)
    : QWidget(parent), m_centre(centre), m_settings(settings), m_clock(clock), m_interval(interval)
{
    setObjectName(QStringLiteral("readinessPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(OnboardingText::pageTitle(QStringLiteral("最后确认两样东西在本机"), this));
    layout->addWidget(OnboardingText::pageIntro(
        QStringLiteral(
            "识别模型来自系统的软件包，翻译用内置词典或你在本机运行的翻译服务器，都只需准备一次；之后完全离线。"),
        this));

    m_modelRow = new ReadinessRow(
        QStringLiteral("cpu"), QStringLiteral("本地识别模型"),
        QStringLiteral("本机的 pocketsphinx 英语模型，约 37 MB。没有它无法开始识别，闻澜不会自行下载。"), this);
    m_modelRow->setObjectName(QStringLiteral("modelRow"));
    // The recheck capsule and the progress bar share the action area. update shows at most one of
    // them, and ReadinessRow hides the whole area once the model is ready.
    m_modelButton = OnboardingPill::make(QStringLiteral("重新检查"), true, m_modelRow->actionArea());
    m_modelButton->setObjectName(QStringLiteral("modelButton"));
    m_progress = new ThinBar(m_modelRow->actionArea(), 110);
    m_progress->setObjectName(QStringLiteral("modelProgress"));
    m_modelRow->actionArea()->layout()->addWidget(m_modelButton);
    m_modelRow->actionArea()->layout()->addWidget(m_progress);
    layout->addWidget(m_modelRow);
    // The model hint starts with no text; update fills it in and decides whether it shows.
    m_modelHint = hintLabel(QString(), this);
    m_modelHint->setObjectName(QStringLiteral("modelHint"));
    layout->addWidget(m_modelHint);

    m_translationRow =
        new ReadinessRow(QStringLiteral("character.book.closed"), QStringLiteral("翻译引擎（英语 → 简体中文）"),
                         OnboardingRules::translationDetail(engine), this);
    m_translationRow->setObjectName(QStringLiteral("translationRow"));
    // The translation languages are set up as the usage guide's translation section tells.
    m_translationButton = OnboardingPill::make(QStringLiteral("查看使用指南"), true, m_translationRow->actionArea());
    m_translationButton->setObjectName(QStringLiteral("translationButton"));
    m_translationRow->actionArea()->layout()->addWidget(m_translationButton);
    layout->addWidget(m_translationRow);
    m_translationHint = hintLabel(OnboardingRules::translationHint(engine), this);
    m_translationHint->setObjectName(QStringLiteral("translationHint"));
    layout->addWidget(m_translationHint);

    auto *divided = new QWidget(this);
    auto *dividedLayout = new QVBoxLayout(divided);
    dividedLayout->setContentsMargins(0, 4, 0, 4);
    dividedLayout->addWidget(new Divider(divided));
    layout->addWidget(divided);

    auto *tips = new QVBoxLayout;
    tips->setSpacing(6);
    QFont nextFont = Typography::font(Style::callout);
    nextFont.setWeight(QFont::DemiBold);
    tips->addWidget(new RoleLabel(QStringLiteral("接下来"), nextFont, Palette::Role::ink, this));
    tips->addWidget(new TipLine(QStringLiteral("默认是「同时听」：你说的和电脑放的都记，句子上标明来源。"), this));
    tips->addWidget(new TipLine(QStringLiteral("Super+Alt+L 随时开始 / 暂停，托盘图标也能控制。"), this));
    tips->addWidget(new TipLine(QStringLiteral("结束后自动存入历史，可搜索、复习、导出、回放原声。"), this));
    layout->addLayout(tips);
    layout->addStretch(1);

    // Each click asks on its own; a second click while the first runs asks again, as the centre
    // allows (nothing here installs anything).
    connect(m_modelButton, &CapsuleButton::clicked, this, [this] { m_centre.downloadSpeechModel(locale()); });
    connect(m_translationButton, &CapsuleButton::clicked, this, &ReadinessPage::translationHelpRequested);
    // All three signals lead to a full update. The loop below never calls update itself, so the
    // view changes only when one of these signals fires.
    for (auto signal : {&PermissionCenter::speechModelInstalledChanged,
                        &PermissionCenter::translationPackInstalledChanged, &PermissionCenter::modelProgressChanged})
        connect(&centre, signal, this, &ReadinessPage::update);
    // The first update fills the page before any signal arrives.
    update();
}

QString ReadinessPage::locale() const
{
    return OnboardingRules::checkLocale(m_settings.sourceLocaleID());
}

void ReadinessPage::update()
{
    using OnboardingRules::ModelAction;
    m_modelRow->setReady(m_centre.speechModelInstalled());
    const ModelAction action = OnboardingRules::modelAction(m_centre.speechModelInstalled(), m_centre.modelProgress());
    m_modelButton->setVisible(action == ModelAction::recheck);
    m_progress->setVisible(action == ModelAction::progress);
    // With no progress known, the bar sits at 0.
    m_progress->setValue(m_centre.modelProgress().value_or(0.0));
    // The hint's text is set on every update, even while the hint is hidden; its visibility is
    // decided separately below.
    m_modelHint->setText(OnboardingRules::modelHint(locale(), m_centre.installedSpeechLocales()));
    m_modelHint->setVisible(OnboardingRules::showsMissingHint(m_centre.speechModelInstalled()));
    m_translationRow->setReady(m_centre.translationPackInstalled());
    m_translationHint->setVisible(OnboardingRules::showsMissingHint(m_centre.translationPackInstalled()));
}

void ReadinessPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The counter is raised before the loop starts, so the new loop holds the newest generation.
    // For example, show (1, loop A), hide (2), show (3, loop B): when A wakes it sees 3 ≠ 1 and
    // ends, while B goes on.
    refreshLoop(++m_generation);
}

void ReadinessPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Raising the counter is the only way a loop is stopped, and the loop notices it only after
    // its current sleep or refresh finishes.
    ++m_generation;
}

QCoro::Task<> ReadinessPage::refreshLoop(int generation)
{
    // The page can be destroyed during a co_await, so each resumption checks self and never uses
    // this.
    QPointer<ReadinessPage> self(this);
    // The clock and the interval are copied into locals before the first suspension, so that
    // sleeping does not read them through the page.
    Clock &clock = m_clock;
    const double interval = m_interval;
    while (true) {
        // The first refresh comes one interval after the page is shown, not at once.
        QCoro::Task<> wait = clock.sleep(interval);
        co_await wait;
        // The page went (or came back, with a loop of its own): this loop ends.
        if (!self || self->m_generation != generation)
            co_return;
        // The count is raised before the refresh is awaited, so it counts started refreshes even
        // if the page leaves while one runs.
        ++self->m_loopRefreshes;
        QCoro::Task<> refresh = self->m_centre.refresh(self->locale());
        co_await refresh;
        // The check is repeated after the refresh, because the page may have been hidden or
        // destroyed while it ran.
        if (!self || self->m_generation != generation)
            co_return;
    }
}
