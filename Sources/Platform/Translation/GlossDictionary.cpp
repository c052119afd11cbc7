#include "Platform/Translation/GlossDictionary.h"

#include "Platform/Core/DataFileLocator.h"
#include "Platform/Translation/GlossGrammar.h"
#include "Platform/Translation/TranslationError.h"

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
            {QStringLiteral("re"), QStringLiteral("are")},  {QStringLiteral("m"), QStringLiteral("am")},
            {QStringLiteral("ll"), QStringLiteral("will")}, {QStringLiteral("ve"), QStringLiteral("have")},
            {QStringLiteral("d"), QStringLiteral("would")},
        };
        static const QStringList isBefore = {
            QStringLiteral("it"),    QStringLiteral("that"), QStringLiteral("what"), QStringLiteral("there"),
            QStringLiteral("here"),  QStringLiteral("he"),   QStringLiteral("she"),  QStringLiteral("who"),
            QStringLiteral("where"), QStringLiteral("how"),  QStringLiteral("when"),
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

GlossDictionary::GlossDictionary(QHash<QString, QList<Sense>> entries,
                                 std::shared_ptr<const EnglishLemmatizer> lemmatizer)
    : m_entries(std::move(entries))
    , m_lemmatizer(lemmatizer ? std::move(lemmatizer) : std::make_shared<const EnglishLemmatizer>())
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        m_longestPhrase = std::max(m_longestPhrase, static_cast<int>(it.key().count(u' ')) + 1);
}

GlossDictionary::GlossDictionary(QHash<QString, QString> entries)
    : GlossDictionary(
        [&entries] {
            QHash<QString, QList<Sense>> senses;
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                senses.insert(it.key(), {Sense{it.value(), {}, false}});
            return senses;
        }(),
        nullptr)
{
}

namespace {

// Adds the "english<TAB>chinese[<TAB>tags[<TAB>*]]" lines of `data` to `entries`.
void readLines(const QByteArray &data, bool reviewed, QHash<QString, QList<GlossDictionary::Sense>> &entries)
{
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
        const QByteArrayView rest = line.sliced(tab + 1);
        const qsizetype tagTab = rest.indexOf('\t');
        GlossDictionary::Sense sense;
        sense.chinese = QString::fromUtf8(tagTab < 0 ? rest : rest.first(tagTab)).trimmed();
        if (tagTab >= 0) {
            QByteArrayView tags = rest.sliced(tagTab + 1);
            const qsizetype markTab = tags.indexOf('\t');
            sense.reviewed = reviewed || (markTab >= 0 && tags.sliced(markTab + 1).startsWith('*'));
            if (markTab >= 0)
                tags = tags.first(markTab);
            sense.tags = QString::fromUtf8(tags).trimmed();
        } else {
            sense.reviewed = reviewed;
        }
        entries[QString::fromUtf8(line.first(tab))].append(sense);
    }
}

} // namespace

std::shared_ptr<const GlossDictionary> GlossDictionary::load(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        throw TranslationError(QStringLiteral("内置词典还没生成或无法读取（%1）。请运行 scripts/setup 生成。")
                                   .arg(path.isEmpty() ? QStringLiteral("未找到词典文件") : path));
    }
    const QByteArray data = file.readAll();
    QHash<QString, QList<Sense>> entries;
    entries.reserve(data.count('\n') + 1);
    readLines(data, false, entries);
    if (entries.isEmpty())
        throw TranslationError(QStringLiteral("内置词典是空的（%1）。请重新运行 scripts/setup。").arg(path));
    const QString lemmas = QFileInfo(path).dir().filePath(QLatin1String(EnglishLemmatizer::fileName));
    return std::make_shared<const GlossDictionary>(std::move(entries), EnglishLemmatizer::load(lemmas));
}

QHash<QString, QList<GlossDictionary::Sense>> GlossDictionary::readSenses(const QString &path, bool reviewed)
{
    QHash<QString, QList<Sense>> entries;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        readLines(file.readAll(), reviewed, entries);
    return entries;
}

std::optional<GlossDictionary::Match> GlossDictionary::lookup(const QStringList &words, qsizetype from, qsizetype count,
                                                              Prefer prefer) const
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (words[i] == possessive)
            return std::nullopt;
    }
    const QStringList phrase = words.mid(from, count);
    // The phrase as said, then with its last word (a noun's plural, an adjective's degree) or its
    // first word (a phrasal verb's tense) in a base form.
    struct Variant {
        QString key;
        EnglishLemmatizer::Inflection inflection;
        QString needs;
        bool lemma;
    };
    std::vector<Variant> variants{{phrase.join(u' '), EnglishLemmatizer::Inflection::none, {}, false}};
    for (const EnglishLemmatizer::Lemma &lemma : m_lemmatizer->lemmas(phrase.last())) {
        QStringList changed = phrase;
        changed.last() = lemma.lemma;
        variants.push_back({changed.join(u' '), lemma.inflection, lemma.needs, true});
    }
    if (count > 1) {
        for (const EnglishLemmatizer::Lemma &lemma : m_lemmatizer->lemmas(phrase.first())) {
            QStringList changed = phrase;
            changed.first() = lemma.lemma;
            variants.push_back({changed.join(u' '), lemma.inflection, lemma.needs, true});
        }
    }
    const auto fits = [](const QString &needs, const QString &tags) {
        return needs.isEmpty() || tags.isEmpty()
               || std::any_of(needs.begin(), needs.end(), [&](QChar c) { return tags.contains(c); });
    };
    const bool unreviewedPhraseAllowed = count == 1 || !yieldsToWords(phrase);
    // Reviewed senses first, the word as said before its lemma; then the same for the rest.
    for (const bool reviewed : {true, false}) {
        if (!reviewed && !unreviewedPhraseAllowed)
            break;
        for (const bool viaLemma : {false, true}) {
            std::vector<Match> found;
            for (const Variant &variant : variants) {
                if (variant.lemma != viaLemma)
                    continue;
                const auto it = m_entries.constFind(variant.key);
                if (it == m_entries.cend())
                    continue;
                for (const Sense &sense : *it) {
                    if (sense.reviewed == reviewed && fits(variant.needs, sense.tags))
                        found.push_back({&sense, variant.inflection, variant.key});
                }
            }
            if (found.empty())
                continue;
            if (prefer != Prefer::any) {
                const QChar wanted = prefer == Prefer::verb ? u'v' : u'n';
                for (const Match &match : found) {
                    if (match.sense->tags.contains(wanted))
                        return match;
                }
            }
            return found.front();
        }
    }
    return std::nullopt;
}

QString GlossDictionary::reviewedTags(const QString &word) const
{
    QString tags;
    const auto collect = [&](const QString &key) {
        if (const auto it = m_entries.constFind(key); it != m_entries.cend()) {
            for (const Sense &sense : *it) {
                if (sense.reviewed)
                    tags += sense.tags.isEmpty() ? QStringLiteral("f") : sense.tags;
            }
        }
    };
    collect(word);
    if (tags.isEmpty()) {
        for (const EnglishLemmatizer::Lemma &lemma : m_lemmatizer->lemmas(word))
            collect(lemma.lemma);
    }
    return tags;
}

bool GlossDictionary::yieldsToWords(const QStringList &phrase) const
{
    static const QString grammarTags = QStringLiteral("sdxpcfq");
    bool allReviewed = true;
    for (const QString &word : phrase) {
        const QString tags = reviewedTags(word);
        if (tags.isEmpty())
            allReviewed = false;
        else if (std::any_of(tags.begin(), tags.end(), [](QChar c) { return grammarTags.contains(c); }))
            return true;
    }
    return allReviewed;
}

GlossDictionary::Prefer GlossDictionary::preferenceAfter(const std::vector<GlossToken> &tokens)
{
    if (tokens.empty())
        return Prefer::any;
    const GlossToken &last = tokens.back();
    if (last.isPunctuation())
        return Prefer::any;
    if (last.kind == GlossToken::Kind::unknown)
        return Prefer::verb; // a name, as a subject
    if (last.english == possessive || last.is(u'd') || last.is(u'a') || last.is(u'm')
        || (last.is(u'p') && !last.isWord("to")))
        return Prefer::noun;
    if (last.is(u's') || last.is(u'x') || last.is(u'f') || last.isWord("to") || last.is(u'n'))
        return Prefer::verb;
    return Prefer::any;
}

void GlossDictionary::glossRun(const QStringList &words, const QStringList &shown,
                               std::vector<GlossToken> &tokens) const
{
    const qsizetype n = words.size();
    qsizetype i = 0;
    while (i < n) {
        if (words[i] == possessive) {
            tokens.push_back(
                GlossToken{GlossToken::Kind::phrase, possessive, QStringLiteral("的"), QStringLiteral("d")});
            ++i;
            continue;
        }
        if (!tokens.empty() && tokens.back().is(u'h')) {
            // The word after a title is a name, whatever else it means.
            tokens.push_back(GlossToken{GlossToken::Kind::unknown, shown[i], {}, {}});
            ++i;
            continue;
        }
        const Prefer prefer = preferenceAfter(tokens);
        qsizetype taken = 0;
        for (qsizetype k = std::min<qsizetype>(m_longestPhrase, n - i); k >= 1; --k) {
            if (const std::optional<Match> match = lookup(words, i, k, prefer)) {
                tokens.push_back(GlossToken{GlossToken::Kind::phrase, match->key, match->sense->chinese,
                                            match->sense->tags, match->inflection});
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
            glossRun(words[i].split(u'-', Qt::SkipEmptyParts), shown[i].split(u'-', Qt::SkipEmptyParts), tokens);
        } else {
            // Unknown words (names, numbers) stay as they were said.
            tokens.push_back(GlossToken{GlossToken::Kind::unknown, shown[i], {}, {}});
        }
        ++i;
    }
}

std::vector<GlossToken> GlossDictionary::tokens(const QString &english) const
{
    std::vector<GlossToken> tokens;
    QStringList words;
    QStringList shown;
    auto flush = [&] {
        glossRun(words, shown, tokens);
        words.clear();
        shown.clear();
    };
    static const QStringList titles = {QStringLiteral("mr"), QStringLiteral("mrs"), QStringLiteral("ms"),
                                       QStringLiteral("dr")};
    const qsizetype n = english.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = english[i];
        if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && (isWordChar(english[j]) || joinsWord(english, j)))
                ++j;
            appendWord(english.mid(i, j - i), words, shown);
            // "Mr. Brown": the title's full stop ends nothing.
            if (j < n && english[j] == u'.' && titles.contains(words.last()))
                ++j;
            i = j;
        } else if (c.isSpace()) {
            ++i;
        } else {
            // Punctuation and Chinese characters end a phrase and pass through.
            flush();
            tokens.push_back(GlossToken{GlossToken::Kind::punctuation, QString(c), QString(fullWidth(c)), {}});
            ++i;
        }
    }
    flush();
    return tokens;
}

QString GlossDictionary::gloss(const QString &english) const
{
    std::vector<GlossToken> pieces = tokens(english);
    GlossGrammar::arrange(pieces);
    return GlossGrammar::render(pieces);
}

QString GlossDictionary::locate()
{
    return DataFileLocator::find(QStringLiteral("gloss"), QLatin1String(fileName));
}
