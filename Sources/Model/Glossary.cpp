#include "Model/Glossary.h"

#include "Model/JsonFile.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/OutsideText.h"
#include "Platform/Core/RealClock.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

Glossary::Glossary(QObject *parent) : Glossary(RealClock::shared(), parent)
{
}

Glossary::Glossary(Clock &clock, QObject *parent)
    : QObject(parent), m_url(DataRoot::path() + QStringLiteral("/glossary.json"))
{
    PrivateStore::makeDirectory(QFileInfo(m_url).absolutePath());

    auto loaded = JsonFile::loadArray<GlossaryRule>(m_url, QStringLiteral("术语表"), clock.currentDate());
    if (!loaded)
        return;
    m_rules = std::move(*loaded);
    persist();
}

void Glossary::setRules(QList<GlossaryRule> rules)
{
    for (GlossaryRule &rule : rules) {
        rule.find = OutsideText::clean(rule.find);
        rule.replace = OutsideText::clean(rule.replace);
    }
    m_rules = std::move(rules);
    persist();
    emit rulesChanged();
}

QString Glossary::apply(const QString &text) const
{
    return apply(m_rules, text);
}

QString Glossary::apply(const QList<GlossaryRule> &rules, const QString &text)
{
    // Each rule works on the outcome of the ones before it, so rules that grow the text ("谢" →
    // "谢谢", forty times) could double it each time. A rule whose outcome would pass ten times the
    // line (at least 100 characters) is left out.
    const qsizetype limit = std::max<qsizetype>(text.size() * 10, 100);
    QString result = text;
    bool normalized = false;
    for (const GlossaryRule &rule : rules) {
        if (rule.find.isEmpty())
            continue;
        // Canonically equivalent spellings match each other; a text no rule applies to stays as is.
        if (!normalized) {
            result = result.normalized(QString::NormalizationForm_C);
            normalized = true;
        }
        QString next = result;
        next.replace(rule.find.normalized(QString::NormalizationForm_C), rule.replace, Qt::CaseSensitive);
        if (next.size() > limit) {
            static std::once_flag logged;
            std::call_once(logged, [] {
                DiagnosticsLog::shared().log(QStringLiteral("⚠️ 术语表替换使译文过长，已跳过让译文超过原文十倍的规则"));
            });
            continue;
        }
        result = std::move(next);
    }
    return result;
}

bool Glossary::persist()
{
    // The whole list each time, so the next save also retries one that failed.
    m_unsaved = !JsonFile::saveArray(m_url, m_rules, QStringLiteral("术语表"));
    if (m_unsaved)
        emit saveFailed();
    return !m_unsaved;
}

bool Glossary::retryUnsaved()
{
    return !m_unsaved || persist();
}
