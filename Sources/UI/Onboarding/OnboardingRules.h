#pragma once

#include "App/PermissionCenter.h"
#include "UI/Theme/ColorPair.h"
#include "UI/Theme/Palette.h"

#include <QString>

#include <optional>
#include <variant>

// What the onboarding shows, decided without widgets: page bounds, the counter, the status
// capsules and the action each row offers, and the texts that depend on this computer's
// translation engine.
namespace OnboardingRules {

inline constexpr int pageCount = 3;

// A requested page held to 0…2.
int clampPage(int page);
// "1 / 3" for page 0.
QString counterText(int page);
// The locale the checks use: the setting, or "en-US" when it holds no text.
QString checkLocale(const QString &setting);

// The standard green and red of status capsules and finished cards.
ColorPair green();
ColorPair red();

// A small status capsule: its text, and its colour as a palette role or a fixed pair.
struct PillLook {
    QString text;
    std::variant<Palette::Role, ColorPair> colour;
    bool operator==(const PillLook &) const = default;
};
QColor resolve(const std::variant<Palette::Role, ColorPair> &colour, bool dark);

PillLook statusPill(PermissionCenter::Status status);
PillLook readyPill(std::optional<bool> ready);

// What a permission row offers.
enum class PermissionAction { none, request, openSettings };
PermissionAction permissionAction(PermissionCenter::Status status);

// The computer-audio row's note, shown until that row is granted.
bool showsComputerAudioNote(PermissionCenter::Status computerAudio);
// What the sound server's answer means for a row that is not ready, and what to do: no server
// reached, a monitor as the default input, no input at all. None while the row is ready, before
// the first reading, and for the computer's audio where the server answered (its own note says
// what "授权" does then).
std::optional<QString> microphoneNote(PermissionCenter::Status microphone,
                                      const std::optional<PulseServerInfo> &server);
std::optional<QString> computerAudioNote(PermissionCenter::Status computerAudio,
                                         const std::optional<PulseServerInfo> &server);
// "You can start without it": the core two granted, computer audio not.
bool showsComputerAudioHint(PermissionCenter::Status microphone, PermissionCenter::Status speech,
                            PermissionCenter::Status computerAudio);

// The speech-model card's action while it is not ready.
enum class ModelAction { none, recheck, progress };
ModelAction modelAction(std::optional<bool> installed, std::optional<double> progress);
// The install hint under a card: only once the item is known to be missing.
bool showsMissingHint(std::optional<bool> ready);
// What to do about a missing speech model for the checked locale: install the English model when
// none is here, else choose a language whose model is (`installed` names them).
QString modelHint(const QString &locale, const QStringList &installed);

// The translation engine behind the readiness card.
enum class EngineKind { dictionary, server };
QString translationDetail(EngineKind kind);
QString translationHint(EngineKind kind);

} // namespace OnboardingRules
