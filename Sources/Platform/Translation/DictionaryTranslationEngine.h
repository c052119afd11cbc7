#pragma once

#include "Platform/Translation/GlossDictionary.h"
#include "Platform/Translation/TranslationEngine.h"

#include <QFuture>

#include <memory>

// The built-in engine: glosses English with the dictionary the setup script builds. The
// dictionary is loaded once, on a worker thread, from the first `warmUp` that finds it on disk,
// `prepare` or translation.
class DictionaryTranslationEngine final : public TranslationEngine {
public:
    explicit DictionaryTranslationEngine(QString path);

    QString name() const override;
    // Installed once loaded; before that supported (a missing file shows up in `prepare`).
    QCoro::Task<LanguageAvailability::Status> readiness() override;
    QCoro::Task<> prepare() override;
    void warmUp() override;
    QCoro::Task<QString> translate(QString text) override;

    const QString &path() const { return m_path; }
    std::shared_ptr<const GlossDictionary> dictionary() const { return m_dictionary; }
    // A load runs or has run (and not failed).
    bool loadStarted() const { return m_loading.isValid(); }

private:
    // The file is there and not empty.
    bool onDisk() const;
    void startLoading();

    struct Loaded {
        std::shared_ptr<const GlossDictionary> dictionary;
        QString error;
    };

    QString m_path;
    std::shared_ptr<const GlossDictionary> m_dictionary;
    QFuture<Loaded> m_loading;
};
