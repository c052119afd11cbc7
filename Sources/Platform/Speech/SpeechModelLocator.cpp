/*
 * Picks a model root folder and scans its locale subfolders for complete pocketsphinx models.
 * modelRoot takes the environment variable first, then the stored setting, then the folder the
 * build found. modelsIn walks each subfolder in name order and keeps it only when an acoustic
 * model, a word language model and a dictionary are all found there. modelIn normalises the
 * requested locale and returns the first scanned model whose folder name normalises to the same
 * identifier.
 */
#include "Platform/Speech/SpeechModelLocator.h"

#include "Platform/Core/Settings.h"
#include "Platform/Speech/SpeechLocale.h"

#include <QDir>
#include <QFileInfo>

#ifndef VORNALIS_POCKETSPHINX_MODELDIR
// An empty default leaves defaultModelRoot empty, and modelsIn then finds no models.
#define VORNALIS_POCKETSPHINX_MODELDIR ""
#endif

namespace {

// The acoustic model is the folder that holds "mdef"; the one named after the locale folder wins.
QString findAcousticModel(const QDir &folder)
{
    // For a folder "en-us" the preferred acoustic model is "en-us/en-us"; otherwise the first
    // subfolder by name that holds "mdef" wins.
    QString preferred = folder.filePath(folder.dirName());
    if (QFileInfo::exists(preferred + QStringLiteral("/mdef")))
        return preferred;
    const QStringList subfolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : subfolders) {
        if (QFileInfo::exists(folder.filePath(name) + QStringLiteral("/mdef")))
            return folder.filePath(name);
    }
    // An empty path here makes modelInFolder reject the whole folder.
    return {};
}

// A word language model: "<locale>.lm.bin" first, otherwise any other, never a phone model.
QString findLanguageModel(const QDir &folder)
{
    QString preferred = folder.filePath(folder.dirName() + QStringLiteral(".lm.bin"));
    if (QFileInfo(preferred).isFile())
        return preferred;
    // Names are sorted across all three patterns together, so "a.lm" comes before "b.lm.bin".
    const QStringList files = folder.entryList(
        {QStringLiteral("*.lm.bin"), QStringLiteral("*.lm"), QStringLiteral("*.lm.DMP")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        if (!name.contains(QStringLiteral("-phone")))
            return folder.filePath(name);
    }
    return {};
}

QString findDictionary(const QDir &folder)
{
    // For a folder "en-us" the preferred dictionary is "cmudict-en-us.dict"; otherwise the first
    // "*.dict" by name is used.
    QString preferred = folder.filePath(QStringLiteral("cmudict-") + folder.dirName() + QStringLiteral(".dict"));
    if (QFileInfo(preferred).isFile())
        return preferred;
    const QStringList files = folder.entryList({QStringLiteral("*.dict")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : folder.filePath(files.first());
}

std::optional<SpeechModel> modelInFolder(const QDir &folder)
{
    // The locale comes from the folder name, so a folder "en-us" gives "en-US".
    SpeechModel model{SpeechLocale::bcp47(folder.dirName()), findAcousticModel(folder), findLanguageModel(folder),
                      findDictionary(folder)};
    // A missing piece drops the folder instead of yielding a partial model.
    if (model.acousticModel.isEmpty() || model.languageModel.isEmpty() || model.dictionary.isEmpty())
        return std::nullopt;
    return model;
}

} // namespace

QString SpeechModelLocator::modelRoot()
{
    // An empty environment variable counts as unset and falls through to the setting.
    QString fromEnvironment = qEnvironmentVariable(kModelDirVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString fromSettings = Settings().value(QString::fromLatin1(kModelDirKey)).toString();
    if (!fromSettings.isEmpty())
        return fromSettings;
    return defaultModelRoot();
}

QString SpeechModelLocator::defaultModelRoot()
{
    return QString::fromUtf8(VORNALIS_POCKETSPHINX_MODELDIR);
}

QList<SpeechModel> SpeechModelLocator::modelsIn(const QString &root)
{
    QList<SpeechModel> models;
    // QDir treats an empty path as the current directory, so an empty root must yield no models.
    if (root.isEmpty())
        return models;
    const QDir dir(root);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (auto model = modelInFolder(QDir(dir.filePath(name))))
            models.append(*model);
    }
    return models;
}

std::optional<SpeechModel> SpeechModelLocator::modelIn(const QString &root, const QString &locale)
{
    // Each call rescans the disk; if "en-us" and "en_US" both exist, both normalise to "en-US" and
    // "en-us" wins because '-' sorts before '_'.
    const QString wanted = SpeechLocale::bcp47(locale);
    for (const SpeechModel &model : modelsIn(root)) {
        if (model.locale == wanted)
            return model;
    }
    return std::nullopt;
}
