#include "Platform/Translation/DictionaryTranslationEngine.h"

#include "Platform/Translation/TranslationError.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

DictionaryTranslationEngine::DictionaryTranslationEngine(QString path) : m_path(std::move(path))
{
}

QString DictionaryTranslationEngine::name() const
{
    return QStringLiteral("内置词典 (%1)").arg(m_path.isEmpty() ? QStringLiteral("未找到") : m_path);
}

QCoro::Task<LanguageAvailability::Status> DictionaryTranslationEngine::readiness()
{
    // A dictionary on disk can translate now (it loads as a session starts); only a missing one
    // still has to be made.
    co_return m_dictionary || onDisk() ? LanguageAvailability::Status::installed
                                       : LanguageAvailability::Status::supported;
}

bool DictionaryTranslationEngine::onDisk() const
{
    const QFileInfo file(m_path);
    return !m_path.isEmpty() && file.isFile() && file.size() > 0;
}

void DictionaryTranslationEngine::warmUp()
{
    // The first line then neither waits for the load nor shares the processor with it while
    // speech comes in. A missing file is told by `prepare`.
    if (!m_dictionary && onDisk())
        startLoading();
}

void DictionaryTranslationEngine::startLoading()
{
    // Callers that come while a load runs share it.
    if (m_loading.isValid())
        return;
    m_loading = QtConcurrent::run([path = m_path]() -> Loaded {
        try {
            return {GlossDictionary::load(path), {}};
        } catch (const TranslationError &error) {
            return {nullptr, error.message()};
        }
    });
}

QCoro::Task<> DictionaryTranslationEngine::prepare()
{
    if (m_dictionary)
        co_return;
    startLoading();
    QFuture<Loaded> loading = m_loading;
    const Loaded loaded = co_await loading;
    if (loaded.dictionary) {
        if (!m_dictionary)
            m_dictionary = loaded.dictionary;
        co_return;
    }
    // A failed load may succeed later, once the setup script has built the file.
    m_loading = {};
    throw TranslationError(loaded.error);
}

QCoro::Task<QString> DictionaryTranslationEngine::translate(QString text)
{
    if (!m_dictionary)
        co_await prepare();
    co_return m_dictionary->gloss(text);
}
