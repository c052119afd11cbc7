#include "Platform/Translation/TranslationAnswerCheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

bool hasHan(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// A sentence, not a name or a product that may stay as it is.
bool isEnglishSentence(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    int words = 0;
    for (auto it = word.globalMatch(text); it.hasNext() && words < 3; it.next())
        ++words;
    return words >= 3;
}

bool looksLikeMarkup(const QString &answer)
{
    const QString head = answer.left(200).trimmed().toLower();
    return head.startsWith(u"<!doctype") || head.startsWith(u"<html") || head.contains(u"<body")
           || head.contains(u"<head>");
}

// A model that declines names itself or the task; a translation of the line would not, unless
// the line did.
bool looksLikeRefusal(const QString &source, const QString &answer)
{
    static const QStringList selfReferences{
        QStringLiteral("作为一个AI"),   QStringLiteral("作为AI"),      QStringLiteral("作为一个人工智能"),
        QStringLiteral("作为人工智能"), QStringLiteral("AI 语言模型"), QStringLiteral("AI语言模型"),
        QStringLiteral("语言模型，我"),
    };
    const QString compact = QString(answer).remove(u' ');
    for (const QString &reference : selfReferences) {
        if (compact.contains(QString(reference).remove(u' '), Qt::CaseInsensitive))
            return !source.contains(QStringLiteral("AI"), Qt::CaseInsensitive)
                   && !source.contains(QStringLiteral("language model"), Qt::CaseInsensitive);
    }
    static const QRegularExpression declines(
        QStringLiteral("(无法|不能|没法|不便)(为你|为您|帮你|帮您)?(提供)?(翻译|完成)"));
    return answer.contains(declines) && !source.contains(QStringLiteral("translat"), Qt::CaseInsensitive);
}

} // namespace

std::optional<QString> TranslationAnswerCheck::problem(const QString &source, const QString &answer)
{
    const QString text = answer.trimmed();
    if (text.isEmpty())
        return QStringLiteral("翻译服务器的回应是空的");
    // Half of a surrogate pair: no text to store, and no pattern matches it.
    if (!QStringView(text).isValidUtf16())
        return QStringLiteral("翻译服务器的回应里有残缺的字符（无效的 UTF-16）");
    if (looksLikeMarkup(text))
        return QStringLiteral("翻译服务器回了一个网页，不是译文（地址可能指向了别的服务）");
    const qsizetype limit = std::max<qsizetype>(minimumLimit, lengthFactor * source.trimmed().size());
    if (text.size() > limit)
        return QStringLiteral("翻译服务器的回应比原句长得多，不像译文");
    if (looksLikeRefusal(source, text))
        return QStringLiteral("翻译服务器拒绝翻译这句");
    // English in, English out: an echo, or a reply in the wrong language.
    if (isEnglishSentence(source) && !hasHan(text))
        return QStringLiteral("翻译服务器的回应里没有中文");
    return std::nullopt;
}
