/*
 * Turns an English line into gloss tokens and then Chinese text. tokens() normalises the text and
 * cuts it into words, with appendWord splitting contractions into the lowercase `words` and the
 * as-said `shown`. At each non-word, non-space character it hands the collected words to glossRun.
 * At each position glossRun takes, in order, a possessive marker, a name after a title, a number,
 * a separable phrasal verb or the longest known phrase. The constructors fill the sense table, add
 * derived phrasal-verb keys and record the longest phrase once; after that every method only
 * reads. gloss() passes the tokens on to GlossGrammar to arrange and render.
 */
#include "Platform/Translation/GlossDictionary.h"

#include "Platform/Core/DataFileLocator.h"
#include "Platform/Translation/GlossContextSenses.h"
#include "Platform/Translation/GlossGrammar.h"
#include "Platform/Translation/GlossNumbers.h"
#include "Platform/Translation/PhrasalVerbs.h"
#include "Platform/Translation/TranslationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Used both as a word in `words` and as a token key: lookup refuses any span holding it, and
// glossRun turns it into 的.
const QString possessive = QStringLiteral("'s");

bool isWordChar(QChar c)
{
    // Only Latin letters and digits make words, so Chinese characters fall to the punctuation
    // branch of tokens() and pass through one by one.
    return c.isDigit() || (c.isLetter() && c.script() == QChar::Script_Latin);
}

// Joins a word across an apostrophe, a hyphen, or a decimal point between digits.
bool joinsWord(const QString &text, qsizetype at)
{
    // A joiner needs a character on both sides: at index 0 or at the last index there is nothing
    // to join.
    if (at + 1 >= text.size() || at == 0)
        return false;
    const QChar c = text[at];
    if (c == u'\'' || c == u'’' || c == u'-')
        return isWordChar(text[at - 1]) && isWordChar(text[at + 1]);
    // "3.5", "1,000" and "9:30" stay one word because digits stand on both sides; the full stop in
    // "end." ends the word.
    if (c == u'.' || c == u',' || c == u':')
        return text[at - 1].isDigit() && text[at + 1].isDigit();
    return false;
}

// Gives the character that stands as a punctuation token's Chinese; any character not listed comes
// back unchanged.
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
    // Folding the curly apostrophe first lets the tables below and the lastIndexOf search see a
    // single apostrophe form.
    raw.replace(u'’', u'\'');
    // The recogniser writes some contractions without their apostrophe.
    static const QHash<QString, QString> unmarked = [] {
        // Plain arrays: a table of string literals is cheap for the compiler and the static check.
        static const char16_t *const pairs[][2] = {
            {u"dont", u"don't"},       {u"didnt", u"didn't"},     {u"doesnt", u"doesn't"},     {u"cant", u"can't"},
            {u"isnt", u"isn't"},       {u"arent", u"aren't"},     {u"wasnt", u"wasn't"},       {u"havent", u"haven't"},
            {u"couldnt", u"couldn't"}, {u"wouldnt", u"wouldn't"}, {u"shouldnt", u"shouldn't"}, {u"im", u"i'm"},
            {u"ive", u"i've"},         {u"youre", u"you're"},     {u"theyre", u"they're"},     {u"thats", u"that's"},
            {u"whats", u"what's"},     {u"theres", u"there's"},   {u"youll", u"you'll"},       {u"itll", u"it'll"},
        };
        QHash<QString, QString> table;
        for (const auto &pair : pairs)
            table.insert(QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1]));
        return table;
    }();
    // The table is searched in lowercase and a leading capital is restored, so "Dont" becomes
    // "Don't" and then goes through the "n't" split below.
    if (const auto it = unmarked.constFind(raw.toLower()); it != unmarked.cend())
        raw = raw.front().isUpper() ? it->front().toUpper() + it->mid(1) : *it;
    // "lets go" at the start of a line (after fillers) is "let's".
    static const QStringList fillers = {QStringLiteral("okay"), QStringLiteral("ok"),  QStringLiteral("so"),
                                        QStringLiteral("well"), QStringLiteral("now"), QStringLiteral("alright"),
                                        QStringLiteral("and"),  QStringLiteral("then")};
    // `words` holds only the words gathered since the last punctuation mark, and all_of is true
    // when it is empty. "so lets go" gives ["so"], all fillers, so the word becomes "let's" and
    // then "let" "us". In "he lets me", "he" is no filler and "lets" stays.
    if (raw.compare(QStringLiteral("lets"), Qt::CaseInsensitive) == 0
        && std::all_of(words.begin(), words.end(), [](const QString &w) { return fillers.contains(w); }))
        raw = QStringLiteral("let's");
    const QString lower = raw.toLower();
    auto push = [&](const QString &word, const QString &display) {
        words.append(word);
        shown.append(display);
    };
    // The size check keeps a bare "n't" from leaving an empty word. "didn't" becomes "did" "not",
    // with "Didn't" shown as "Did". "can't" keeps the case of its first two letters plus n
    // ("Can't" shows "Can"), and "won't" becomes "will".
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
    // Only an apostrophe after the first character splits the word; "'twas" or a word without one
    // goes through whole.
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
        // "let's" becomes let us, "it's" becomes it is, and any other base takes the possessive:
        // "Anna's" gives "anna" (shown "Anna") then "'s".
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
    // `words` drives lookups and `shown` keeps the original casing for words left in English; both
    // lists always grow by the same count.
    push(lower, raw);
}

} // namespace

namespace {

// Each sense of each key becomes one add, in its list's order, so a key's first sense stays first;
// the order across keys follows the hash.
GlossSenseTable tableOf(const QHash<QString, QList<GlossDictionary::Sense>> &entries)
{
    GlossSenseTable table;
    table.reserve(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        for (const GlossDictionary::Sense &sense : *it)
            table.add(it.key(), sense.chinese, sense.tags, sense.reviewed);
    }
    return table;
}

} // namespace

GlossDictionary::GlossDictionary(const QHash<QString, QList<Sense>> &entries,
                                 std::shared_ptr<const EnglishLemmatizer> lemmatizer)
    : GlossDictionary(tableOf(entries), std::move(lemmatizer))
{
}

// A null lemmatizer is replaced with a default one, so m_lemmatizer is never null for lookup,
// reviewedTags and separablePhrase.
GlossDictionary::GlossDictionary(GlossSenseTable senses, std::shared_ptr<const EnglishLemmatizer> lemmatizer)
    : m_senses(std::move(senses))
    , m_lemmatizer(lemmatizer ? std::move(lemmatizer) : std::make_shared<const EnglishLemmatizer>())
{
    // Slotted phrasal verbs also stand for the phrase without the slot and with each possessive.
    QHash<QString, GlossSenseTable::Sense> derived;
    // Only keys of several words whose first sense is reviewed are expanded. Each expansion copies
    // that first sense, tags and reviewed flag included. The expansions are gathered apart and
    // added after the walk, so m_senses does not change while it is being walked, and an existing
    // key or an earlier expansion keeps its sense.
    m_senses.forEachKey([&](QStringView key) {
        if (!key.contains(u' ') || !startsReviewed(key))
            return;
        const GlossSenseTable::Sense first = m_senses.senses(key).front();
        for (const QString &expanded : PhrasalVerbs::expand(key.toString(), first.chinese.toString())) {
            if (!m_senses.contains(expanded) && !derived.contains(expanded))
                derived.insert(expanded, first);
        }
    });
    for (auto it = derived.cbegin(); it != derived.cend(); ++it)
        m_senses.add(it.key(), it->chinese, it->tags, it->reviewed);
    // Counted after the derived keys are added: "turn down" gives 2. This bounds the longest
    // window longestMatch tries.
    m_senses.forEachKey([this](QStringView key) {
        m_longestPhrase = std::max(m_longestPhrase, static_cast<int>(key.count(u' ')) + 1);
    });
}

// Each value becomes one untagged, unreviewed sense; the null lemmatizer falls back to the default
// one above.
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

// Passes each "english<TAB>chinese[<TAB>tags[<TAB>*]]" line of `text` to `add` as (english,
// chinese, tags, reviewed), views into `text`.
template <typename Add>
void readLines(QStringView text, bool reviewed, Add add)
{
    // Lines starting with '#' and empty lines are skipped. So is a line with no tab or with an
    // empty English field (tab at 0). The English field is not trimmed, but the Chinese and the
    // tags are.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty() || line.front() == u'#')
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        const QStringView rest = line.sliced(tab + 1);
        const qsizetype tagTab = rest.indexOf(u'\t');
        const QStringView chinese = (tagTab < 0 ? rest : rest.first(tagTab)).trimmed();
        QStringView tags;
        bool isReviewed = reviewed;
        if (tagTab >= 0) {
            tags = rest.sliced(tagTab + 1);
            const qsizetype markTab = tags.indexOf(u'\t');
            // A sense is reviewed when the caller says so or when a fourth field begins with '*':
            // "go<TAB>去<TAB>v<TAB>*" gives tags "v", reviewed.
            isReviewed = reviewed || (markTab >= 0 && tags.sliced(markTab + 1).startsWith(u'*'));
            if (markTab >= 0)
                tags = tags.first(markTab);
            tags = tags.trimmed();
        }
        // All four views point into `text`, so `add` must use or copy them before that text is
        // gone.
        add(line.first(tab), chinese, tags, isReviewed);
    }
}

} // namespace

std::shared_ptr<const GlossDictionary> GlossDictionary::load(const QString &path)
{
    QFile file(path);
    // An empty path (as locate() gives when nothing is found) and an unreadable file both throw,
    // with a message naming the path or saying no file was found.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        throw TranslationError(QStringLiteral("内置词典还没生成或无法读取（%1）。请运行 scripts/setup 生成。")
                                   .arg(path.isEmpty() ? QStringLiteral("未找到词典文件") : path));
    }
    const QString text = QString::fromUtf8(file.readAll());
    GlossSenseTable senses;
    // One more than the newline count is an upper bound on the lines, so on entries.
    senses.reserve(text.count(u'\n') + 1);
    readLines(text, false, [&senses](QStringView english, QStringView chinese, QStringView tags, bool reviewed) {
        senses.add(english, chinese, tags, reviewed);
    });
    // A file of only comments or malformed lines throws too, so a loaded dictionary always holds
    // at least one sense.
    if (senses.isEmpty())
        throw TranslationError(QStringLiteral("内置词典是空的（%1）。请重新运行 scripts/setup。").arg(path));
    // The lemma list is looked for in the gloss file's own directory.
    const QString lemmas = QFileInfo(path).dir().filePath(QLatin1String(EnglishLemmatizer::fileName));
    return std::shared_ptr<const GlossDictionary>(
        new GlossDictionary(std::move(senses), EnglishLemmatizer::load(lemmas)));
}

// Unlike load(), an unreadable file gives an empty hash rather than an error. Repeated English
// lines gather their senses in file order.
QHash<QString, QList<GlossDictionary::Sense>> GlossDictionary::readSenses(const QString &path, bool reviewed)
{
    QHash<QString, QList<Sense>> entries;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        readLines(QString::fromUtf8(file.readAll()), reviewed,
                  [&entries](QStringView english, QStringView chinese, QStringView tags, bool isReviewed) {
                      entries[english.toString()].append(Sense{chinese.toString(), tags.toString(), isReviewed});
                  });
    }
    return entries;
}

std::optional<GlossDictionary::Match> GlossDictionary::lookup(const QStringList &words, qsizetype from, qsizetype count,
                                                              Prefer prefer) const
{
    for (qsizetype i = from; i < from + count; ++i) {
        // A span holding the possessive marker never matches, so glossRun can turn it into its own
        // 的 token.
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
    // Variants in order: the phrase as said, then the last word swapped for each lemma, then, for
    // two or more words, the first word swapped. For "turned down", "turn down" arrives among the
    // later ones with the past inflection.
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
    // A lemma's `needs` letters limit the senses it may reach. With needs "v", a sense tagged only
    // "n" is refused, while an untagged sense or empty needs accept anything.
    const auto fits = [](const QString &needs, const QString &tags) {
        return needs.isEmpty() || tags.isEmpty()
               || std::any_of(needs.begin(), needs.end(), [&](QChar c) { return tags.contains(c); });
    };
    // A phrase of several words that yieldsToWords may still match through a reviewed sense, but
    // its unreviewed senses are skipped so its words are glossed one by one.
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
                for (const GlossSenseTable::Sense sense : m_senses.senses(variant.key)) {
                    if (sense.reviewed == reviewed && fits(variant.needs, sense.tags))
                        found.push_back({sense, variant.inflection, variant.key});
                }
            }
            if (found.empty())
                continue;
            // Within the deciding pass, the first match tagged "v" or "n" as wanted wins;
            // otherwise the first found, in variant order and then sense order.
            if (prefer != Prefer::any) {
                const QChar wanted = prefer == Prefer::verb ? u'v' : u'n';
                for (const Match &match : found) {
                    if (match.sense.tags.contains(wanted))
                        return match;
                }
            }
            return found.front();
        }
    }
    return std::nullopt;
}

bool GlossDictionary::startsReviewed(QStringView key) const
{
    const GlossSenseTable::Senses senses = m_senses.senses(key);
    // Only the first sense counts, so a key whose reviewed senses come after an unreviewed one
    // does not start reviewed.
    return !senses.isEmpty() && senses.front().reviewed;
}

QString GlossDictionary::reviewedTags(const QString &word) const
{
    QString tags;
    const auto collect = [&](const QString &key) {
        for (const GlossSenseTable::Sense sense : m_senses.senses(key)) {
            if (sense.reviewed)
                tags += sense.tags.isEmpty() ? QStringLiteral("f") : sense.tags;
        }
    };
    collect(word);
    // Lemmas are tried only when the word as said has no reviewed sense.
    if (tags.isEmpty()) {
        for (const EnglishLemmatizer::Lemma &lemma : m_lemmatizer->lemmas(word))
            collect(lemma.lemma);
    }
    return tags;
}

// Any word whose reviewed tags hold one of these letters gives true at once. Failing that, the
// result is true only when every word has a reviewed sense. So a phrase with one word lacking
// reviewed senses and no grammar word is kept.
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

// Decides from the last token alone, plus the one before it for relative pronouns. The order of
// the checks matters: "to" is kept out of the "p" rule for nouns and caught by the rule for verbs
// below.
GlossDictionary::Prefer GlossDictionary::preferenceAfter(const std::vector<GlossToken> &tokens)
{
    if (tokens.empty())
        return Prefer::any;
    const GlossToken &last = tokens.back();
    if (last.isPunctuation())
        return Prefer::any;
    if (last.kind == GlossToken::Kind::unknown)
        return Prefer::verb; // a name, as a subject
    // "the man who lives": a relative pronoun after a noun comes before its verb
    if (last.isAnyOf({"who", "which", "that"}) && tokens.size() >= 2
        && tokens[tokens.size() - 2].kind == GlossToken::Kind::phrase && tokens[tokens.size() - 2].is(u'n')
        && !tokens[tokens.size() - 2].is(u's'))
        return Prefer::verb;
    // After a possessive or a token tagged d, a, m, or p other than "to", the next word is read as
    // a noun where a noun sense is found.
    if (last.english == possessive || last.is(u'd') || last.is(u'a') || last.is(u'm')
        || (last.is(u'p') && !last.isWord("to")))
        return Prefer::noun;
    if (last.is(u's') || last.is(u'x') || last.is(u'f') || last.isWord("to") || last.is(u'n'))
        return Prefer::verb;
    return Prefer::any;
}

bool GlossDictionary::isNameAfterTitle(const std::vector<GlossToken> &tokens, const QString &shown) const
{
    // "the professor said", "our doctor": a title after a determiner is a noun.
    if (tokens.size() >= 2) {
        // `tokens.back()` is the title itself; a determiner tag or an article before it makes it a
        // plain noun, never a title.
        const GlossToken &before = tokens[tokens.size() - 2];
        if (before.is(u'd') || before.isWord("the") || before.isWord("a") || before.isWord("an"))
            return false;
    }
    // `shown` comes from appendWord and holds at least one character. A capital letter settles it
    // as a name.
    if (shown.front().isUpper())
        return true;
    // In a recognised line nothing is capitalised: a word the everyday table knows is no name.
    return !shown.front().isDigit() && reviewedTags(shown.toLower()).isEmpty();
}

std::optional<std::pair<GlossToken, qsizetype>> GlossDictionary::separablePhrase(const QStringList &words,
                                                                                 const QStringList &shown,
                                                                                 qsizetype from,
                                                                                 qsizetype covered) const
{
    // The candidate verbs are the word as said, then each lemma with no needs or one allowing "v".
    // `inflections` runs parallel to `verbs`, index for index.
    QStringList verbs{words[from]};
    QList<EnglishLemmatizer::Inflection> inflections{EnglishLemmatizer::Inflection::none};
    for (const EnglishLemmatizer::Lemma &lemma : m_lemmatizer->lemmas(words[from])) {
        if (lemma.needs.isEmpty() || lemma.needs.contains(u'v')) {
            verbs.append(lemma.lemma);
            inflections.append(lemma.inflection);
        }
    }
    const auto known = [this](const QString &key) { return startsReviewed(key); };
    const std::optional<PhrasalVerbs::Found> found = PhrasalVerbs::find(words, from, verbs, known);
    // The phrasal verb wins only when it reaches beyond the `covered` words the plain match took.
    // For "turn it down" with "turn" covered, end - from is 3 > 1; a plain phrase as long or
    // longer keeps its place.
    if (!found || found->end - from <= covered)
        return std::nullopt;
    const GlossSenseTable::Sense sense = m_senses.senses(found->key).front();
    const qsizetype objectLength = found->objectEnd - found->objectBegin;
    std::vector<GlossToken> object;
    // The object between verb and particle is glossed on its own and rendered, then woven into the
    // verb's Chinese by PhrasalVerbs::withObject together with its English.
    glossRun(words.mid(found->objectBegin, objectLength), shown.mid(found->objectBegin, objectLength), object);
    EnglishLemmatizer::Inflection inflection = EnglishLemmatizer::Inflection::none;
    // The inflection comes from the first candidate whose form opens the key. For "turned it
    // down", key "turn down" starts with the lemma "turn ", so the past is kept; the word as said
    // is tried first, with no inflection.
    for (qsizetype v = 0; v < verbs.size(); ++v) {
        if (found->key.startsWith(verbs[v] + u' ')) {
            inflection = inflections[v];
            break;
        }
    }
    const QString chinese = PhrasalVerbs::withObject(
        sense.chinese.toString(), words.mid(found->objectBegin, objectLength).join(u' '), GlossGrammar::render(object));
    return std::pair{GlossToken{GlossToken::Kind::phrase, found->key, chinese, sense.tags, inflection}, found->end};
}

namespace {

// A number is read as a whole, unless a reviewed phrase takes more words: "second floor" 二楼.
// Kept apart from the word loop, like the phrase search, for the static check's sake.
std::optional<GlossNumbers::Match> numberAt(const QStringList &words, qsizetype from, qsizetype reviewedPhrase)
{
    // A number gives way only to a reviewed phrase strictly longer than it: "second floor" takes 2
    // words against the number's 1. At equal length the number wins.
    std::optional<GlossNumbers::Match> number = GlossNumbers::read(words, from);
    if (number && reviewedPhrase > number->length)
        return std::nullopt;
    return number;
}

} // namespace

std::pair<std::optional<GlossDictionary::Match>, qsizetype>
GlossDictionary::longestMatch(const QStringList &words, qsizetype from, Prefer prefer) const
{
    // Kept apart from the word loop: the static check's optional tracking does not end on the two
    // loops together.
    for (qsizetype k = std::min<qsizetype>(m_longestPhrase, words.size() - from); k >= 1; --k) {
        if (std::optional<Match> match = lookup(words, from, k, prefer))
            return {std::move(match), k};
    }
    return {std::nullopt, 0};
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
        // `tokens` also holds the tokens of earlier runs, so a title may end the previous run. The
        // word after it either stays in English as a name, for GlossGrammar to move after it, or
        // the title is retagged as a noun before the lookup.
        if (!tokens.empty() && tokens.back().is(u'h')) {
            if (isNameAfterTitle(tokens, shown[i])) {
                tokens.push_back(GlossToken{GlossToken::Kind::unknown, shown[i], {}, {}});
                ++i;
                continue;
            }
            tokens.back().tags = QStringLiteral("n"); // "the professor said": a noun, not a title
        }
        // preferenceAfter sees every token pushed so far on this line, punctuation included.
        const auto [longest, taken] = longestMatch(words, i, preferenceAfter(tokens));
        // Only a reviewed longest match may hold back a number, through numberAt.
        const qsizetype reviewedPhrase = longest && longest->sense.reviewed ? taken : 0;
        if (const std::optional<GlossNumbers::Match> number = numberAt(words, i, reviewedPhrase)) {
            tokens.push_back(GlossToken{GlossToken::Kind::phrase, words.mid(i, number->length).join(u' '),
                                        number->chinese, number->tags});
            i += number->length;
            continue;
        }
        // "turn it down": a phrasal verb with its object inside, when it spans more than the phrase.
        if (auto phrasal = separablePhrase(words, shown, i, taken)) {
            tokens.push_back(phrasal->first);
            i = phrasal->second;
            continue;
        }
        if (longest) {
            tokens.push_back(GlossToken{GlossToken::Kind::phrase, longest->key, longest->sense.chinese.toString(),
                                        longest->sense.tags, longest->inflection});
            i += taken;
            continue;
        }
        // Both lists are split the same way and glossed into the same `tokens`, so noun or verb
        // preference runs on across the parts: "ex-boss" becomes "ex" then "boss".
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

namespace {

// What the recogniser or a writer puts in ways the words below do not read: "9 a.m." as "9 am",
// and the slip "their going to" for "they're going to".
QString normalised(const QString &text)
{
    // "9 a.m." and "9 a.m" become "9 am" and "P.M." becomes "Pm"; the letter keeps its case. The
    // lookarounds stop matches inside words.
    static const QRegularExpression clock(QStringLiteral("(?<![A-Za-z])([AaPp])\\.\\s?[Mm]\\.?(?![A-Za-z])"));
    static const QRegularExpression their(QStringLiteral("\\btheir (?=going\\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(clock, QStringLiteral("\\1m"));
    out.replace(their, QStringLiteral("they're "));
    // A clock at the end of the line takes the sentence's full stop with it ("at 9 a.m." becomes
    // "at 9 am"), so the full stop is put back.
    if (text.endsWith(u'.') && !out.endsWith(u'.'))
        out += u'.';
    return out;
}

} // namespace

std::vector<GlossToken> GlossDictionary::tokens(const QString &text) const
{
    const QString english = normalised(text);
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
        // A dollar sign begins a word only before a digit: "$5" is one word and a lone "$" is
        // punctuation.
        const bool dollar = c == u'$' && i + 1 < n && english[i + 1].isDigit();
        if (isWordChar(c) || dollar) {
            qsizetype j = i + 1;
            while (j < n && (isWordChar(english[j]) || joinsWord(english, j)))
                ++j;
            // Only a digit before the percent sign pulls it in: "12%" is one word, "%" alone is
            // punctuation.
            if (j < n && english[j] == u'%' && english[j - 1].isDigit())
                ++j; // "12%"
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
    // The last run holds the words after the final mark. Context senses are chosen over the whole
    // line once every token is in place.
    flush();
    GlossContextSenses::choose(tokens);
    return tokens;
}

QString GlossDictionary::gloss(const QString &english) const
{
    // The tokens from tokens() are arranged in place by GlossGrammar and then rendered into one
    // string.
    std::vector<GlossToken> pieces = tokens(english);
    GlossGrammar::arrange(pieces);
    return GlossGrammar::render(pieces);
}

QString GlossDictionary::locate()
{
    return DataFileLocator::find(QStringLiteral("gloss"), QLatin1String(fileName));
}
