/*
 * Builds the permission page: a title and intro, one PermissionRow per Row, a hint about computer
 * audio and a hidden note naming a missing settings program. update() refills every status, note
 * and hint from the permission centre and runs on each of its three change signals. Request clicks
 * go to the centre unless that row is already being checked; settings clicks open the system pane
 * and fall back to the missing-settings note.
 */
#include "UI/Onboarding/PermissionPage.h"

#include "App/PermissionCenter.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/SettingsPane.h"
#include "UI/Onboarding/OnboardingRules.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Onboarding/PermissionRow.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/RoleLabel.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using Typography::Style;

namespace {

// Fixed text per row plus the system settings pane its settings button opens; the pane also maps
// the centre's settingsMissing signal back to a row.
struct RowText {
    const char *symbol;
    QString title;
    QString why;
    SettingsPane pane;
};

// What each row says. The computer's audio is recorded from the default output's monitor here,
// so that row speaks of that rather than of recording the screen.
RowText rowText(PermissionPage::Row row)
{
    switch (row) {
    case PermissionPage::microphone:
        return {"mic", QStringLiteral("麦克风"), QStringLiteral("听你说话——「听我说」和「同时听」需要。"),
                SettingsPane::microphone};
    case PermissionPage::speech:
        return {"waveform", QStringLiteral("语音识别"),
                QStringLiteral("把声音转成文字。用的是本机的 pocketsphinx 英语模型，不上传。"),
                SettingsPane::speechRecognition};
    case PermissionPage::computerAudio:
        return {"play.laptopcomputer", QStringLiteral("电脑声音"),
                QStringLiteral("听电脑里的声音（网课、会议）。Linux "
                               "从默认输出设备的监听源（monitor）取系统声音；闻澜只取声音，不截取画面。"),
                SettingsPane::computerAudio};
    }
    return {};
}

// The programs SystemSettingsLink looks for, by name, so the user knows what to install.
const QString kSettingsMissing = QStringLiteral(
    "没有找到系统的声音设置程序（gnome-control-center、systemsettings 或 pavucontrol 都没有安装），未能打开。"
    "装上其中一个（例如 pavucontrol）后再点一次。");

} // namespace

PermissionPage::PermissionPage(PermissionCenter &centre, DesktopLinks &desktop, QWidget *parent)
    : QWidget(parent), m_centre(centre), m_desktop(desktop)
{
    setObjectName(QStringLiteral("permissionPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(OnboardingText::pageTitle(QStringLiteral("需要确认三项权限"), this));
    layout->addWidget(OnboardingText::pageIntro(
        QStringLiteral("每一项都只用于对应的功能。Linux 不弹授权对话框：点「授权」会重新检查这台电脑的声音设备；"
                       "已经可用的会直接显示为绿色。"),
        this));
    // Rows are stored by their enum value, so m_rows, m_running and m_settingsMissingFor are all
    // indexed by Row.
    for (Row row : {microphone, speech, computerAudio}) {
        const RowText text = rowText(row);
        auto *card = new PermissionRow(QLatin1String(text.symbol), text.title, text.why, this);
        card->setObjectName(QStringLiteral("permissionRow%1").arg(int(row)));
        connect(card, &PermissionRow::requestClicked, this, [this, row] { request(row); });
        connect(card, &PermissionRow::settingsClicked, this, [this, row] { openSettings(row); });
        m_rows[row] = card;
        layout->addWidget(card);
    }
    m_hint = RoleLabel::wrapped(QStringLiteral("没有电脑声音也能用「听我说」；想听电脑里的声音时再来授权。"),
                                Typography::font(Style::caption), Palette::Role::muted, this);
    m_hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(m_hint);
    m_settingsMissing =
        RoleLabel::wrapped(kSettingsMissing, Typography::font(Style::caption), Palette::Role::accent, this);
    m_settingsMissing->setObjectName(QStringLiteral("settingsMissing"));
    m_settingsMissing->setSelectable(true);
    m_settingsMissing->hide();
    layout->addWidget(m_settingsMissing);
    layout->addStretch(1);
    // Each row whose pane matches shows the note; as the three rows have distinct panes, that is
    // at most one.
    connect(&centre, &PermissionCenter::settingsMissing, this, [this](SettingsPane pane) {
        for (Row row : {microphone, speech, computerAudio}) {
            if (rowText(row).pane == pane)
                showSettingsMissing(row);
        }
    });

    for (auto signal :
         {&PermissionCenter::microphoneChanged, &PermissionCenter::speechChanged, &PermissionCenter::screenChanged})
        connect(&centre, signal, this, &PermissionPage::update);
    // Called once now so the rows show the centre's state before any signal arrives.
    update();
}

bool PermissionPage::requesting(Row row) const
{
    // Computer audio's busy state lives in the centre as its screen watch; the other two rows use
    // this page's flag, set by runRequest.
    if (row == computerAudio)
        return m_centre.screenWatchRunning();
    return m_running[row];
}

void PermissionPage::update()
{
    m_rows[microphone]->setStatus(m_centre.microphone());
    m_rows[speech]->setStatus(m_centre.speech());
    m_rows[computerAudio]->setStatus(m_centre.screen());
    m_rows[microphone]->setNote(OnboardingRules::microphoneNote(m_centre.microphone(), m_centre.lastSoundServer()));
    m_rows[computerAudio]->setNote(OnboardingRules::computerAudioNote(m_centre.screen(), m_centre.lastSoundServer()));
    m_hint->setVisible(
        OnboardingRules::showsComputerAudioHint(m_centre.microphone(), m_centre.speech(), m_centre.screen()));
    // The missing settings program is named only while a row that needed it is not ready.
    for (Row row : {microphone, speech, computerAudio}) {
        // A granted row clears its missing-settings flag, and the note hides once no row still has
        // one; only showSettingsMissing sets a flag.
        if (m_rows[row]->status() == PermissionCenter::Status::granted)
            m_settingsMissingFor[row] = false;
    }
    m_settingsMissing->setVisible(std::ranges::any_of(m_settingsMissingFor, [](bool missing) { return missing; }));
}

void PermissionPage::request(Row row)
{
    // A second click while that row is being checked does nothing.
    if (requesting(row))
        return;
    if (row == computerAudio) {
        // No local flag is set here: requesting() reads the centre's screenWatchRunning for this
        // row.
        m_centre.requestScreen();
        return;
    }
    runRequest(row);
}

QCoro::Task<> PermissionPage::runRequest(Row row)
{
    QPointer<PermissionPage> self(this);
    PermissionCenter &centre = m_centre;
    // Set before the request starts so a click during the await is refused by requesting().
    m_running[row] = true;
    QCoro::Task<> asked = row == microphone ? centre.requestMicrophone() : centre.requestSpeech();
    co_await asked;
    // The page may be gone when the request finishes, so the flag is reset only through the
    // checked pointer.
    if (self)
        self->m_running[row] = false;
}

void PermissionPage::openSettings(Row row)
{
    const SettingsPane pane = rowText(row).pane;
    // True means the settings opened; false means no program was found, which logs the pane and
    // shows the note for this row.
    if (m_desktop.openSystemSettings(pane))
        return;
    DiagnosticsLog::shared().log(QStringLiteral("⚠️ 没有找到系统的声音设置，未能打开: ") + settingsPaneName(pane));
    showSettingsMissing(row);
}

void PermissionPage::showSettingsMissing(Row row)
{
    // Marks the row so update() can hide the note again once this row is granted.
    m_settingsMissingFor[row] = true;
    m_settingsMissing->show();
}
