#include "App/SessionController.h"

#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Desktop/SettingsPane.h"
#include "Platform/Speech/SpeechLocale.h"
#include "Platform/Translation/LanguageAvailability.h"
#include "Platform/Translation/TranslationLanguage.h"

#include <QLocale>

// Whether the translation engine for the recognition language is ready: once at launch, again
// 6 s later, then every 4 s until it is. Here the "language pack" is the active translation
// engine: installed when it can translate now.

namespace {

// The engine is this system's language pack: a local translation server or the built-in
// dictionary, so the text points there instead of a system download.
const QString kPackAlert =
    QStringLiteral("还差一步：需要准备本机翻译引擎（一次性，之后全程本地）。请启动本机翻译服务器，"
                   "或运行 scripts/setup 生成内置词典。准备好后这里会自动继续，不用重启。");

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

// The shortest identifier of a language: a script that is the language's usual one is left out
// ("zh-Hans" gives "zh").
QString minimalIdentifier(const QString &language)
{
    const QStringList parts = language.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return language;
    const QLocale::Language code = QLocale::codeToLanguage(parts.first());
    const QLocale::Script script = QLocale::codeToScript(parts.at(1));
    if (code != QLocale::AnyLanguage && script != QLocale::AnyScript && QLocale(code).script() == script) {
        QStringList rest = parts;
        rest.removeAt(1);
        return rest.join(QLatin1Char('-'));
    }
    return language;
}

} // namespace

SessionController::LanguagePair SessionController::languagePair() const
{
    const QString code = SpeechLocale::languageCode(sourceLocaleID());
    return {code.isEmpty() ? QStringLiteral("en") : code, QString::fromLatin1(TranslationLanguage::simplifiedChinese)};
}

QCoro::Task<> SessionController::checkLanguagePackAtLaunch()
{
    QPointer<SessionController> self(this);
    Clock &clock = m_clock;
    const LanguagePair pair = languagePair();
    LanguageAvailability first;
    const LanguageAvailability::Status status = co_await first.status(pair.source, pair.target);
    log(QStringLiteral("启动检查 语言包 ") + minimalIdentifier(pair.source) + QStringLiteral("→")
        + minimalIdentifier(pair.target) + QStringLiteral(": ") + LanguageAvailability::text(status));
    if (status != LanguageAvailability::Status::supported)
        co_return;

    co_await clock.sleep(languagePackRecheckDelay);
    if (!self)
        co_return;
    LanguageAvailability second;
    const LanguageAvailability::Status again = co_await second.status(pair.source, pair.target);
    log(QStringLiteral("启动复查 语言包: ") + LanguageAvailability::text(again));
    if (!self || again != LanguageAvailability::Status::supported)
        co_return;
    setAlert(AppAlert{kPackAlert, SettingsPane::translationLanguages});
    watchLanguagePack();
}

void SessionController::watchLanguagePack()
{
    if (m_packWatcher)
        return;
    log(QStringLiteral("开始监测语言包安装…"));
    m_packWatcher = true;
    runLanguagePackWatch(QPointer<SessionController>(this), &m_clock);
}

QCoro::Task<> SessionController::runLanguagePackWatch(QPointer<SessionController> self, Clock *clock)
{
    LanguageAvailability availability;
    while (true) {
        co_await clock->sleep(languagePackWatchInterval);
        if (!self)
            break;
        const LanguagePair pair = self->languagePair();
        const LanguageAvailability::Status status = co_await availability.status(pair.source, pair.target);
        if (!self)
            break;
        if (status == LanguageAvailability::Status::installed) {
            log(QStringLiteral("语言包已装好, 自动恢复翻译"));
            self->setAlert(std::nullopt);
            if (const std::optional<TranslationConfiguration> current = self->m_translationConfig; !current) {
                self->setStatusMessage(QStringLiteral("翻译语言包已就绪"));
            } else {
                self->setStatusMessage(QStringLiteral("翻译已就绪，补翻积压句子…"));
                TranslationConfiguration config = *current;
                config.invalidate();
                self->setTranslationConfig(config);
            }
            break;
        }
    }
    MainThread::post([self] {
        if (self)
            self->m_packWatcher = false;
    });
}
