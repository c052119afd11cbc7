#pragma once

#include "Platform/Core/Clock.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Translation/TranslationEngine.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// A deterministic engine for tests: "〔译〕" + the text unless told otherwise. Waits read the
// injected clock, so tests drive them with a ManualClock.
class FakeTranslationEngine final : public TranslationEngine {
public:
    explicit FakeTranslationEngine(Clock &clock = RealClock::shared());

    QString name() const override { return QStringLiteral("测试引擎"); }
    QCoro::Task<LanguageAvailability::Status> readiness() override;
    QCoro::Task<> prepare() override;
    QCoro::Task<QString> translate(QString text) override;

    void setReadiness(LanguageAvailability::Status status) { m_readiness = status; }
    // Seconds `prepare` waits before it answers; negative: it never answers.
    void setPrepareDelay(double seconds) { m_prepareDelay = seconds; }
    // Makes `prepare` fail with this message (empty: succeed and become installed).
    void setPrepareFailure(const QString &message) { m_prepareFailure = message; }
    // Seconds each translation waits before it answers.
    void setTranslateDelay(double seconds) { m_translateDelay = seconds; }
    void setReply(const QString &text, const QString &reply) { m_replies.insert(text, reply); }
    // Translating `text` fails (or, with `failing` false, works again).
    void failOn(const QString &text, bool failing = true)
    {
        if (failing)
            m_failures.insert(text);
        else
            m_failures.remove(text);
    }

    int prepareCount() const { return m_prepareCount; }
    const QStringList &translatedTexts() const { return m_translated; }

private:
    Clock &m_clock;
    LanguageAvailability::Status m_readiness = LanguageAvailability::Status::installed;
    double m_prepareDelay = 0.0;
    QString m_prepareFailure;
    double m_translateDelay = 0.0;
    QHash<QString, QString> m_replies;
    QSet<QString> m_failures;
    int m_prepareCount = 0;
    QStringList m_translated;
};
