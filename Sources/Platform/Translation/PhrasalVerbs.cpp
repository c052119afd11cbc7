/*
 * Matches phrasal verbs whose object sits between verb and particle, against a table written with
 * "sth"/"sb" slots and "one's". expand gives the extra keys an entry is stored under. find tries
 * objects of one to three words at a position and asks `known` which slotted key the table holds.
 * withObject builds the Chinese once the object's own Chinese is known.
 */
#include "Platform/Translation/PhrasalVerbs.h"

namespace {

// Object pronouns for a person. find tries the "sb" slot before "sth" for these, and isPronoun
// accepts them too.
const QStringList &personPronouns()
{
    static const QStringList words = {QStringLiteral("me"),  QStringLiteral("you"), QStringLiteral("him"),
                                      QStringLiteral("her"), QStringLiteral("us"),  QStringLiteral("them")};
    return words;
}

// Words an object may be on its own, and words that open a short noun phrase.
bool isPronoun(const QString &word)
{
    static const QStringList words = {
        QStringLiteral("it"),        QStringLiteral("this"),     QStringLiteral("that"),
        QStringLiteral("these"),     QStringLiteral("those"),    QStringLiteral("everything"),
        QStringLiteral("something"), QStringLiteral("everyone"), QStringLiteral("everybody"),
        QStringLiteral("someone"),   QStringLiteral("somebody"), QStringLiteral("anything")};
    return personPronouns().contains(word) || words.contains(word);
}

// Only the first word of a two- or three-word object is checked. So "her" counts as a pronoun
// alone ("let her down") and as a determiner before a noun ("let her team down").
bool isDeterminer(const QString &word)
{
    static const QStringList words = {
        QStringLiteral("the"),   QStringLiteral("a"),     QStringLiteral("an"),   QStringLiteral("my"),
        QStringLiteral("your"),  QStringLiteral("his"),   QStringLiteral("her"),  QStringLiteral("our"),
        QStringLiteral("their"), QStringLiteral("its"),   QStringLiteral("this"), QStringLiteral("that"),
        QStringLiteral("these"), QStringLiteral("those"), QStringLiteral("some"), QStringLiteral("all")};
    return words.contains(word);
}

} // namespace

// Returns only the added keys, never `key` itself. "make up one's mind" yields "make up my mind"
// through "make up their mind". "turn sth down" yields "turn down", unless its Chinese has "…",
// which needs the slot to place the object.
QStringList PhrasalVerbs::expand(const QString &key, const QString &chinese)
{
    QStringList keys;
    if (key.contains(QStringLiteral("one's"))) {
        for (const char *owner : {"my", "your", "his", "her", "our", "their"})
            keys.append(QString(key).replace(QStringLiteral("one's"), QLatin1String(owner)));
    }
    const QStringList words = key.split(u' ');
    if ((words.contains(QStringLiteral("sth")) || words.contains(QStringLiteral("sb"))) && !chinese.contains(u'…')) {
        QStringList joined;
        for (const QString &w : words) {
            if (w != u"sth" && w != u"sb")
                joined.append(w);
        }
        keys.append(joined.join(u' '));
    }
    return keys;
}

std::optional<PhrasalVerbs::Found> PhrasalVerbs::find(const QStringList &words, qsizetype from,
                                                      const QStringList &verbs,
                                                      const std::function<bool(const QString &)> &known)
{
    const qsizetype n = words.size();
    // The object takes one to three words right after the verb, and at least one word must be left
    // for the particle. For ["turn","it","down"] from 0, length 1 leaves "down"; length 2 would
    // need a fourth word.
    for (qsizetype objectLength = 1; objectLength <= 3 && from + 1 + objectLength < n; ++objectLength) {
        const QStringList object = words.mid(from + 1, objectLength);
        const bool valid = objectLength == 1 ? isPronoun(object.front()) : isDeterminer(object.front());
        // "let's go" is a request, not "let sth go".
        if (!valid || (verbs.contains(QStringLiteral("let")) && object.front() == u"us"))
            continue;
        const bool person = objectLength == 1 && personPronouns().contains(object.front());
        const QStringList placeholders = person ? QStringList{QStringLiteral("sb"), QStringLiteral("sth")}
                                                : QStringList{QStringLiteral("sth"), QStringLiteral("sb")};
        const qsizetype particleStart = from + 1 + objectLength;
        // Two-word particles are tried first, so the longer entry wins. In the example,
        // particleStart is 2 and min(2, 3−2) is 1. The particle is "down", and the keys tried are
        // "turn sth down" then "turn sb down". The first known key gives Found{key, 1, 2, 3}.
        for (qsizetype particleLength = std::min<qsizetype>(2, n - particleStart); particleLength >= 1;
             --particleLength) {
            const QString particle = words.mid(particleStart, particleLength).join(u' ');
            for (const QString &verb : verbs) {
                for (const QString &slot : placeholders) {
                    const QString key = verb + u' ' + slot + u' ' + particle;
                    if (known(key))
                        return Found{key, from + 1, particleStart, particleStart + particleLength};
                }
            }
        }
    }
    return std::nullopt;
}

// With "…", the object's Chinese takes its place: "让…失望" and "我" give "让我失望". Without it, "it"
// adds nothing and any other object is appended.
QString PhrasalVerbs::withObject(const QString &chinese, const QString &objectEnglish, const QString &objectChinese)
{
    if (chinese.contains(u'…'))
        return QString(chinese).replace(u'…', objectChinese);
    if (objectEnglish == u"it")
        return chinese;
    return chinese + objectChinese;
}
