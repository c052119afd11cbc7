#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Phrasal verbs with their object inside: "turn it down", "put the launch off", "let me down".
// The table writes such a verb with a slot ("turn sth down", "let sb down"; "sb" for a person),
// and "one's" for any possessive ("make up one's mind"). The gloss keeps the entries as written
// and finds the object that stands in the slot.
class PhrasalVerbs {
public:
    struct Found {
        QString key;           // the table's entry, slot included
        qsizetype objectBegin; // the object's words [objectBegin, objectEnd)
        qsizetype objectEnd;
        qsizetype end; // one past the particle
    };

    // The other keys a table entry stands for: "turn sth down" also as "turn down" (unless its
    // Chinese wraps the object: "让…失望"), "make up one's mind" as "make up my mind" and so on.
    static QStringList expand(const QString &key, const QString &chinese);

    // A slotted entry that matches at `from`: `verbs` are the forms the verb may take there (the
    // word and its lemmas), `known` tells whether the table holds a key.
    static std::optional<Found> find(const QStringList &words, qsizetype from, const QStringList &verbs,
                                     const std::function<bool(const QString &)> &known);

    // The entry's Chinese with the object's: into "…", else after the verb; "it" needs no word.
    static QString withObject(const QString &chinese, const QString &objectEnglish, const QString &objectChinese);
};
