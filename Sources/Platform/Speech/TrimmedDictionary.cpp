#include "Platform/Speech/TrimmedDictionary.h"

#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/FreedMemory.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/ngram_model.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <mutex>

namespace {

// The copy's name changes with the model's files, so a changed model is trimmed afresh.
QString copyName(const SpeechModel &model)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &path : {model.dictionary, model.languageModel}) {
        const QFileInfo info(path);
        hash.addData(info.absoluteFilePath().toUtf8());
        hash.addData(QByteArray::number(info.size()));
        hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return model.locale + QLatin1Char('-') + QString::fromLatin1(hash.result().toHex().left(16))
           + QStringLiteral(".dict");
}

QSet<QByteArray> languageModelWords(const QString &path)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
    QSet<QByteArray> words;
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, nullptr);
    logmath_t *math = config ? logmath_init(1.0001, 0, 0) : nullptr;
    ngram_model_t *model = math ? ngram_model_read(config, path.toLocal8Bit().constData(), NGRAM_AUTO, math) : nullptr;
    if (model) {
        const uint32 count = ngram_model_get_counts(model)[0];
        words.reserve(static_cast<qsizetype>(count));
        for (uint32 id = 0; id < count; ++id) {
            if (const char *word = ngram_word(model, static_cast<int32>(id)))
                words.insert(QByteArray(word));
        }
        ngram_model_free(model);
    }
    if (math)
        logmath_free(math);
    if (config)
        cmd_ln_free_r(config);
    return words;
}

// "read(2)  R EH D" belongs to "read".
QByteArray headWord(const QByteArray &line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t')
        ++end;
    QByteArray word = line.left(end);
    if (word.endsWith(')')) {
        const qsizetype open = word.lastIndexOf('(');
        if (open > 0)
            word.truncate(open);
    }
    return word;
}

bool writeTrimmed(const SpeechModel &model, const QString &path)
{
    const QSet<QByteArray> words = languageModelWords(model.languageModel);
    QFile source(model.dictionary);
    if (words.isEmpty() || !source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    int kept = 0;
    while (!source.atEnd()) {
        const QByteArray line = source.readLine();
        if (words.contains(headWord(line))) {
            target.write(line);
            ++kept;
        }
    }
    return kept > 0 && target.commit();
}

} // namespace

QString TrimmedDictionary::forModel(const SpeechModel &model, const QString &folder)
{
    // One trimming at a time: decoders that load side by side wait for the first one's copy.
    static QMutex lock;
    QMutexLocker locker(&lock);
    QString path = QDir(folder).filePath(copyName(model));
    if (QFileInfo::exists(path))
        return path;
    const bool written = QDir().mkpath(folder) && writeTrimmed(model, path);
    // The language model read to trim it is gone: its pages go back to the system. (A copy made
    // before costs nothing, so nothing is handed back then: trimming the heap would hold up the
    // threads reading the history at launch.)
    FreedMemory::release();
    if (!written) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 无法精简识别词典，使用完整词典: ") + model.dictionary);
        return model.dictionary;
    }
    // Copies made for earlier versions of the model's files are of no more use.
    const QDir dir(folder);
    for (const QString &old : dir.entryList({model.locale + QStringLiteral("-*.dict")}, QDir::Files)) {
        if (dir.filePath(old) != path)
            QFile::remove(dir.filePath(old));
    }
    return path;
}

QString TrimmedDictionary::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/')
           + DataRoot::folderName(AppIdentity::bundleIdentifier()) + QStringLiteral("/speech-dictionaries");
}
