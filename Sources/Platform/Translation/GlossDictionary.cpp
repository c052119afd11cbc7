#include "Platform/Translation/GlossDictionary.h"

#include "Platform/Translation/TranslationError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString possessive = QStringLiteral("'s");

bool isWordChar(QChar c)
{
    return c.isDigit() || (c.isLetter() && c.script() == QChar::Script_Latin);
}

// Joins a word across an apostrophe, a hyphen, or a decimal point between digits.
bool joinsWord(const QString &text, qsizetype at)
{
    if (at + 1 >= text.size() || at == 0)
        return false;
    const QChar c = text[at];
    if (c == u'\'' || c == u'’' || c == u'-')
        return isWordChar(text[at - 1]) && isWordChar(text[at + 1]);
    if (c == u'.' || c == u',')
        return text[at - 1].isDigit() && text[at + 1].isDigit();
    return false;
}

QChar fullWidth(QChar c)
{
    switch (c.unicode()) {
    case ',': return QChar(0xFF0C);
    case '.': return QChar(0x3002);
    case '?': return QChar(0xFF1F);
    case '!': return QChar(0xFF01);
    case ':': return QChar(0xFF1A);
    case ';': return QChar(0xFF1B);
    case '(': return QChar(0xFF08);
    case ')': return QChar(0xFF09);
    default: return c;
    }
}

// Base forms an inflected English word may come from, most likely first.
QStringList baseForms(const QString &word)
{
    QStringList forms;
    auto add = [&forms](const QString &form) {
        if (form.size() >= 2 && !forms.contains(form))
            forms.append(form);
    };
    auto doubled = [](const QString &stem) {
        return stem.size() >= 3 && stem[stem.size() - 1] == stem[stem.size() - 2];
    };
    if (word.endsWith(u"ies"))
        add(word.chopped(3) + u'y');
    if (word.endsWith(u"es"))
        add(word.chopped(2));
    if (word.endsWith(u's') && !word.endsWith(u"ss"))
        add(word.chopped(1));
    if (word.endsWith(u"ied"))
        add(word.chopped(3) + u'y');
    if (word.endsWith(u"ed")) {
        const QString stem = word.chopped(2);
        add(stem);
        add(word.chopped(1));
        if (doubled(stem))
            add(stem.chopped(1));
    }
    if (word.endsWith(u"ing")) {
        const QString stem = word.chopped(3);
        add(stem);
        add(stem + u'e');
        if (doubled(stem))
            add(stem.chopped(1));
    }
    if (word.endsWith(u"ly"))
        add(word.chopped(2));
    return forms;
}

// Splits contractions into the words they stand for: "don't" is "do not", "it's" is "it is",
// "Anna's" is "Anna" and the possessive marker.
void appendWord(QString raw, QStringList &words, QStringList &shown)
{
    raw.replace(u'’', u'\'');
    const QString lower = raw.toLower();
    auto push = [&](const QString &word, const QString &display) {
        words.append(word);
        shown.append(display);
    };
    if (lower.endsWith(u"n't") && lower.size() > 3) {
        if (lower == u"can't")
            push(QStringLiteral("can"), raw.left(2) + u'n');
        else if (lower == u"won't")
            push(QStringLiteral("will"), QStringLiteral("will"));
        else
            push(lower.chopped(3), raw.chopped(3));
        push(QStringLiteral("not"), QStringLiteral("not"));
        return;
    }
    const qsizetype apostrophe = lower.lastIndexOf(u'\'');
    if (apostrophe > 0) {
        const QString base = lower.left(apostrophe);
        const QString suffix = lower.mid(apostrophe + 1);
        static const QHash<QString, QString> suffixes = {
            {QStringLiteral("re"), QStringLiteral("are")}, {QStringLiteral("m"), QStringLiteral("am")},
            {QStringLiteral("ll"), QStringLiteral("will")}, {QStringLiteral("ve"), QStringLiteral("have")},
            {QStringLiteral("d"), QStringLiteral("would")},
        };
        static const QStringList isBefore = {
            QStringLiteral("it"), QStringLiteral("that"), QStringLiteral("what"), QStringLiteral("there"),
            QStringLiteral("here"), QStringLiteral("he"), QStringLiteral("she"), QStringLiteral("who"),
            QStringLiteral("where"), QStringLiteral("how"), QStringLiteral("when"),
        };
        if (suffix == u"s") {
            push(base, raw.left(apostrophe));
            if (base == u"let")
                push(QStringLiteral("us"), QStringLiteral("us"));
            else if (isBefore.contains(base))
                push(QStringLiteral("is"), QStringLiteral("is"));
            else
                push(possessive, possessive);
            return;
        }
        if (const auto it = suffixes.constFind(suffix); it != suffixes.cend()) {
            push(base, raw.left(apostrophe));
            push(*it, *it);
            return;
        }
    }
    push(lower, raw);
}

} // namespace

GlossDictionary::GlossDictionary(QHash<QString, QString> entries)
    : m_entries(std::move(entries))
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        m_longestPhrase = std::max(m_longestPhrase, static_cast<int>(it.key().count(u' ')) + 1);
}

std::shared_ptr<const GlossDictionary> GlossDictionary::load(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        throw TranslationError(QStringLiteral("内置词典还没生成或无法读取（%1）。请运行 scripts/setup 生成。")
                                   .arg(path.isEmpty() ? QStringLiteral("未找到词典文件") : path));
    }
    const QByteArray data = file.readAll();
    QHash<QString, QString> entries;
    entries.reserve(data.count('\n') + 1);
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        const QByteArrayView line(data.constData() + start, end - start);
        start = end + 1;
        if (line.isEmpty() || line.front() == '#')
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        entries.insert(QString::fromUtf8(line.first(tab)), QString::fromUtf8(line.sliced(tab + 1)).trimmed());
    }
    if (entries.isEmpty())
        throw TranslationError(QStringLiteral("内置词典是空的（%1）。请重新运行 scripts/setup。").arg(path));
    return std::make_shared<const GlossDictionary>(std::move(entries));
}

const QString *GlossDictionary::lookup(const QStringList &words, qsizetype from, qsizetype count) const
{
    QString prefix;
    for (qsizetype i = from; i < from + count - 1; ++i) {
        if (words[i] == possessive)
            return nullptr;
        prefix += words[i] + u' ';
    }
    const QString &last = words[from + count - 1];
    if (last == possessive)
        return nullptr;
    if (const auto it = m_entries.constFind(prefix + last); it != m_entries.cend())
        return &*it;
    for (const QString &form : baseForms(last)) {
        if (const auto it = m_entries.constFind(prefix + form); it != m_entries.cend())
            return &*it;
    }
    return nullptr;
}

void GlossDictionary::glossRun(const QStringList &words, const QStringList &shown, QStringList &pieces,
                               bool &lastLatin) const
{
    auto emitChinese = [&](const QString &chinese) {
        if (chinese.isEmpty())
            return;
        pieces.append(chinese);
        lastLatin = false;
    };
    const qsizetype n = words.size();
    qsizetype i = 0;
    while (i < n) {
        if (words[i] == possessive) {
            emitChinese(QStringLiteral("的"));
            ++i;
            continue;
        }
        qsizetype taken = 0;
        for (qsizetype k = std::min<qsizetype>(m_longestPhrase, n - i); k >= 1; --k) {
            if (const QString *chinese = lookup(words, i, k)) {
                emitChinese(*chinese);
                taken = k;
                break;
            }
        }
        if (taken > 0) {
            i += taken;
            continue;
        }
        if (words[i].contains(u'-')) {
            // An unknown hyphenated word is glossed part by part.
            glossRun(words[i].split(u'-', Qt::SkipEmptyParts), shown[i].split(u'-', Qt::SkipEmptyParts),
                     pieces, lastLatin);
        } else {
            // Unknown words (names, numbers) stay as they were said.
            if (lastLatin)
                pieces.append(QStringLiteral(" "));
            pieces.append(shown[i]);
            lastLatin = true;
        }
        ++i;
    }
}

QString GlossDictionary::gloss(const QString &english) const
{
    QStringList pieces;
    QStringList words;
    QStringList shown;
    bool lastLatin = false;
    auto flush = [&] {
        glossRun(words, shown, pieces, lastLatin);
        words.clear();
        shown.clear();
    };
    const qsizetype n = english.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = english[i];
        if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && (isWordChar(english[j]) || joinsWord(english, j)))
                ++j;
            appendWord(english.mid(i, j - i), words, shown);
            i = j;
        } else if (c.isSpace()) {
            ++i;
        } else {
            // Punctuation and Chinese characters end a phrase and pass through.
            flush();
            pieces.append(QString(fullWidth(c)));
            lastLatin = false;
            ++i;
        }
    }
    flush();
    return pieces.join(QString());
}

QString GlossDictionary::locate()
{
    const QString relative = QStringLiteral("third_party_data/gloss/") + QLatin1String(fileName);
    const QString exeDir = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    QStringList roots;
    const QString sourceDir = qEnvironmentVariable("VORNALIS_SOURCE_DIR");
    if (!sourceDir.isEmpty())
        roots.append(sourceDir);
    QDir dir(exeDir);
    for (int level = 0; level < 5; ++level) {
        roots.append(dir.absolutePath());
        if (!dir.cdUp())
            break;
    }
    for (const QString &root : roots) {
        const QString candidate = QDir(root).filePath(relative);
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    const QString installed = QDir(exeDir).filePath(QStringLiteral("../share/vornalis/") + QLatin1String(fileName));
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return {};
}
