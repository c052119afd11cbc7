/*
 * Classifies recognised text by script and language. Code-point range tests feed both the
 * ideograph ratio and the CJK-aware space tidier. The tidier works on grapheme clusters and judges
 * each one by its first scalar. The Chinese verdict comes from CLD2's top three languages, and
 * falls back on the ideograph ratio when CLD2 calls its own verdict unreliable.
 */
#include "Speech/TextMeasures.h"

// CLD2's headers use size_t and friends without including their declarations.
#include <cld2/public/compact_lang_det.h>
#include <cstdio>

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Share of Chinese in the identifier's verdict, or of ideographs for text it cannot judge.
constexpr double chineseCertainty = 0.8;

// Letters, marks and digits of any script form the non-ideograph side of cjkRatio. Spaces,
// punctuation and symbols count on neither side.
bool isAlphanumeric(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

} // namespace

bool TextMeasures::isCJKLike(char32_t scalar)
{
    return (scalar >= 0x3000 && scalar <= 0x303F) || isCJKIdeograph(scalar) || (scalar >= 0xFF00 && scalar <= 0xFFEF);
}

bool TextMeasures::isCJKIdeograph(char32_t scalar)
{
    return (scalar >= 0x3400 && scalar <= 0x4DBF) || (scalar >= 0x4E00 && scalar <= 0x9FFF)
           || (scalar >= 0xF900 && scalar <= 0xFAFF);
}

double TextMeasures::cjkRatio(const QString &text)
{
    int cjk = 0;
    int other = 0;
    // Ideographs are tested first, so an ideograph (category Letter_Other) is never counted as
    // other.
    for (const char32_t scalar : text.toUcs4()) {
        if (isCJKIdeograph(scalar))
            ++cjk;
        else if (isAlphanumeric(scalar))
            ++other;
    }
    // Text of only spaces or punctuation gives 0 rather than dividing by zero. For example, two
    // ideographs and the letters "ok" give 2 / 4 = 0.5.
    if (cjk + other == 0)
        return 0.0;
    return static_cast<double>(cjk) / static_cast<double>(cjk + other);
}

QStringList TextMeasures::characters(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The first call moves past position 0 and the call after the last boundary returns -1, so
    // empty text yields an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

char32_t TextMeasures::firstScalar(const QString &character)
{
    // Two UTF-16 units hold any one scalar, including a surrogate pair. An empty character gives
    // 0, which isCJKLike rejects.
    const QList<uint> scalars = character.left(2).toUcs4();
    return scalars.isEmpty() ? 0 : scalars.front();
}

QString TextMeasures::tidy(const QString &text)
{
    const QStringList chars = characters(text);
    const auto cjkLikeAt = [&chars](qsizetype i) {
        return i >= 0 && i < chars.size() && isCJKLike(firstScalar(chars[i]));
    };

    QString output;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        // Neighbours come from the input, so a run of spaces between CJK characters goes whole.
        if (chars[i] == QLatin1String(" ") && (cjkLikeAt(i - 1) || cjkLikeAt(i + 1)))
            continue;
        output += chars[i];
    }

    static const QString leading = QStringLiteral("，。、；：！？ ");
    // Leading Chinese punctuation and spaces are stripped one at a time; trimmed then removes any
    // other whitespace at both ends.
    while (!output.isEmpty() && leading.contains(output.front()))
        output.remove(0, 1);
    return output.trimmed();
}

double TextMeasures::weightedConfidence(const std::vector<ReconcilerToken> &tokens)
{
    if (tokens.empty())
        return 0.0;
    double weighted = 0.0;
    double weights = 0.0;
    for (const ReconcilerToken &token : tokens) {
        // The 0.01 floor keeps zero-length or reversed tokens from weighing nothing or less. For
        // example, 0.5 s at 0.9 and 0 s at 0.1 give (0.45 + 0.001) / 0.51 ≈ 0.884.
        const double weight = std::max(token.end - token.start, 0.01);
        weighted += token.confidence * weight;
        weights += weight;
    }
    return weights > 0.0 ? weighted / weights : 0.0;
}

bool TextMeasures::looksChinese(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language languages[3];
    int percents[3];
    int textBytes = 0;
    bool reliable = false;
    // `true` marks the input as plain text. CLD2 fills the top three languages, their percentages
    // and whether the verdict is reliable.
    CLD2::DetectLanguageSummary(utf8.constData(), static_cast<int>(utf8.size()), true, languages, percents, &textBytes,
                                &reliable);
    if (!reliable)
        return cjkRatio(text) >= chineseCertainty;
    int chinese = 0;
    for (int i = 0; i < 3; ++i) {
        // Simplified and traditional shares add up. For example, 50 + 35 = 85 meets the threshold
        // of 80.
        if (languages[i] == CLD2::CHINESE || languages[i] == CLD2::CHINESE_T)
            chinese += percents[i];
    }
    return chinese >= chineseCertainty * 100.0;
}
