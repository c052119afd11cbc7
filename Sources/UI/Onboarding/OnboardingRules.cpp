/*
 * Pure functions that turn permission statuses, sound-server readings and readiness flags into the
 * onboarding's texts, colours and row actions. None keeps state, so each result depends only on
 * its arguments and the fixed page count. The audio notes share wording, such as the no-server
 * text used by both the microphone and computer-audio rows.
 */
#include "UI/Onboarding/OnboardingRules.h"

#include "UI/Settings/SettingsChoices.h"

#include <algorithm>

using Status = PermissionCenter::Status;

int OnboardingRules::clampPage(int page)
{
    // With pageCount 3: -1 becomes 0, 1 stays 1, 5 becomes 2.
    return std::clamp(page, 0, pageCount - 1);
}

QString OnboardingRules::counterText(int page)
{
    // Takes a 0-based page and does not clamp it: page 1 gives "2 / 3", page 5 would give "6 / 3".
    return QString::number(page + 1) + QStringLiteral(" / ") + QString::number(pageCount);
}

QString OnboardingRules::checkLocale(const QString &setting)
{
    return setting.isEmpty() ? QStringLiteral("en-US") : setting;
}

ColorPair OnboardingRules::green()
{
    return ColorPair::adaptive(u"34C759", u"30D158");
}

ColorPair OnboardingRules::red()
{
    return ColorPair::adaptive(u"FF3B30", u"FF453A");
}

QColor OnboardingRules::resolve(const std::variant<Palette::Role, ColorPair> &colour, bool dark)
{
    // A role is looked up in the palette for the given appearance; otherwise the variant holds a
    // ColorPair, which resolves itself.
    if (const auto *role = std::get_if<Palette::Role>(&colour))
        return Palette::color(*role, dark);
    return std::get<ColorPair>(colour).resolve(dark);
}

OnboardingRules::PillLook OnboardingRules::statusPill(Status status)
{
    switch (status) {
    case Status::unknown: return {QStringLiteral("检查中"), Palette::Role::muted};
    case Status::granted: return {QStringLiteral("已授权"), green()};
    case Status::notDetermined: return {QStringLiteral("未授权"), Palette::Role::muted};
    case Status::denied: return {QStringLiteral("已拒绝"), red()};
    }
    return {};
}

OnboardingRules::PillLook OnboardingRules::readyPill(std::optional<bool> ready)
{
    if (!ready)
        return {QStringLiteral("检查中"), Palette::Role::muted};
    if (*ready)
        return {QStringLiteral("已就绪"), green()};
    return {QStringLiteral("未安装"), Palette::Role::muted};
}

OnboardingRules::PermissionAction OnboardingRules::permissionAction(Status status)
{
    switch (status) {
    case Status::granted: return PermissionAction::none;
    case Status::denied: return PermissionAction::openSettings;
    // Unknown and not determined both offer a request; only denied sends the user to the system
    // settings, and granted offers nothing.
    case Status::unknown:
    case Status::notDetermined: return PermissionAction::request;
    }
    return PermissionAction::request;
}

bool OnboardingRules::showsComputerAudioNote(Status computerAudio)
{
    return computerAudio != Status::granted;
}

namespace {

const QString kNoSoundServer = QStringLiteral(
    "连不上声音服务（PulseAudio 或 PipeWire），麦克风和电脑声音都听不到。请先启动声音服务（重新登录通常就会启动），"
    "再回到这一页。");

} // namespace

std::optional<QString> OnboardingRules::microphoneNote(Status microphone, const std::optional<PulseServerInfo> &server)
{
    // No note once granted and none before the first server reading; after that the checks pick
    // the most basic problem first: no server, then a monitor as the default input, then no input
    // at all.
    if (microphone == Status::granted || !server)
        return std::nullopt;
    if (!server->ok())
        return kNoSoundServer;
    if (server->defaultSourceIsMonitor)
        return QStringLiteral(
                   "默认输入是「%1」，它只录电脑播放的声音，不是麦克风。请在系统的声音设置里把输入设备换成麦克风，"
                   "再点「授权」重新检查。")
            .arg(server->defaultSourceDescription.isEmpty() ? server->defaultSourceName
                                                            : server->defaultSourceDescription);
    return QStringLiteral("声音服务里没有输入设备。插上麦克风或耳机，再点「授权」重新检查。");
}

std::optional<QString> OnboardingRules::computerAudioNote(Status computerAudio,
                                                          const std::optional<PulseServerInfo> &server)
{
    if (!showsComputerAudioNote(computerAudio))
        return std::nullopt;
    // Unlike the microphone note this one shows even with no server reading yet; only a reading
    // that failed replaces it with the no-server text.
    if (server && !server->ok())
        return kNoSoundServer;
    return QStringLiteral("点「授权」会检查默认输出设备；没有监听源时会打开系统的声音设置，在那里选一个输出设备。"
                          "状态变绿不用重启闻澜。");
}

bool OnboardingRules::showsComputerAudioHint(Status microphone, Status speech, Status computerAudio)
{
    // Needs both core rows granted and computer audio not: granted, granted, denied shows the
    // hint; granted, unknown, denied does not.
    return microphone == Status::granted && speech == Status::granted && computerAudio != Status::granted;
}

OnboardingRules::ModelAction OnboardingRules::modelAction(std::optional<bool> installed, std::optional<double> progress)
{
    // An unknown install state counts as not installed; then a present progress value picks the
    // progress action and an absent one picks recheck.
    if (installed.value_or(false))
        return ModelAction::none;
    return progress ? ModelAction::progress : ModelAction::recheck;
}

bool OnboardingRules::showsMissingHint(std::optional<bool> ready)
{
    // Hidden while there is no reading yet and while ready; only a reading of false shows it.
    return ready.has_value() && !*ready;
}

QString OnboardingRules::modelHint(const QString &locale, const QStringList &installed)
{
    if (installed.isEmpty())
        return QStringLiteral("安装：sudo apt install pocketsphinx-en-us。装好后这里会自动变绿。");
    QStringList names;
    for (const QString &identifier : installed)
        names << SettingsChoices::displayName(identifier);
    // The installed identifiers become display names joined by a closing quote, 或 and an opening
    // quote, so two models read as alternatives inside the template's one pair of quotes.
    return QStringLiteral(
               "识别语言设成了「%1」，这台电脑没有它的识别模型。在设置里把识别语言换成「%2」，这里会自动变绿。")
        .arg(SettingsChoices::displayName(locale), names.join(QStringLiteral("」或「")));
}

QString OnboardingRules::translationDetail(EngineKind kind)
{
    switch (kind) {
    case EngineKind::dictionary:
        // U+2060 keeps "重启。" together: a line of "启。" alone reads as a stray character.
        return QStringLiteral(
            "内置的英汉词典，逐词释义，在本机查词，随闻澜一起安装。装好后这里会自动变绿，不用重\u2060启。");
    case EngineKind::server:
        return QStringLiteral(
            "你在本机运行的翻译服务器，文字不出这台电脑。服务器答复后这里会自动变绿，不用重\u2060启。");
    }
    return {};
}

QString OnboardingRules::translationHint(EngineKind kind)
{
    switch (kind) {
    case EngineKind::dictionary:
        return QStringLiteral(
            "做法：内置词典随闻澜一起安装，缺了就重新安装闻澜；也可以改用本机翻译服务器（见使用指南）。");
    case EngineKind::server: return QStringLiteral("做法：启动设置里配置的本机翻译服务器，确认它在该地址上答复。");
    }
    return {};
}
