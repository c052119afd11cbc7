#include "App/FingerprintSet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

const QString kVersion = QStringLiteral("1");
// Bits beyond those that tell the remembered files apart: a stranger matches one in 2^20, or,
// among more than `preciseSize` files, one in 2^4 at worst.
constexpr int kSpareBits = 20;
constexpr int kFewestSpareBits = 4;
constexpr int kHashBits = 64;
// The length of the code of `preciseSize` files, which more files share.
constexpr double kBudgetBits = double(FingerprintSet::preciseSize) * (kSpareBits + 3);

// The bits that n values need to be told apart.
int spread(qsizetype count)
{
    return int(std::bit_width(quint64(std::max<qsizetype>(count, 1) - 1)));
}

int bitsFor(qsizetype count)
{
    // Each value takes its spare bits, then its gap's high part in unary: a 0 and, on average,
    // 2^spread / count ones.
    const double n = double(std::max<qsizetype>(count, 1));
    const double spare = std::floor(kBudgetBits / n - 1 - std::ldexp(1.0, spread(count)) / n);
    return std::min(kHashBits, spread(count) + int(std::clamp(spare, double(kFewestSpareBits), double(kSpareBits))));
}

quint64 cut(quint64 print, int bits)
{
    return bits >= kHashBits ? print : print >> (kHashBits - bits);
}

class BitWriter {
public:
    void put(bool bit)
    {
        if (m_used % 8 == 0)
            m_bytes.append('\0');
        if (bit)
            m_bytes.back() = char(quint8(m_bytes.back()) | quint8(0x80U >> (m_used % 8)));
        ++m_used;
    }
    void put(quint64 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            put(((value >> i) & 1U) != 0);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

class BitReader {
public:
    explicit BitReader(const QByteArray &bytes) : m_bytes(bytes) {}
    // False once the bits are used up.
    bool get(bool &bit)
    {
        if (m_used >= m_bytes.size() * 8)
            return false;
        bit = (quint8(m_bytes.at(m_used / 8)) & (0x80U >> (m_used % 8))) != 0;
        ++m_used;
        return true;
    }
    bool get(quint64 &value, int bits)
    {
        value = 0;
        for (int i = 0; i < bits; ++i) {
            bool bit = false;
            if (!get(bit))
                return false;
            value = (value << 1) | (bit ? 1U : 0U);
        }
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_used = 0;
};

} // namespace

quint64 FingerprintSet::of(const QFileInfo &file)
{
    const QByteArray identity = file.fileName().toUtf8() + '\0' + QByteArray::number(file.size()) + '\0'
                                + QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256);
    return qFromBigEndian<quint64>(digest.constData());
}

QString FingerprintSet::encode(QList<quint64> prints)
{
    if (prints.size() > maxSize)
        prints.resize(maxSize);
    const int bits = bitsFor(prints.size());
    for (quint64 &print : prints)
        print = cut(print, bits);
    std::sort(prints.begin(), prints.end());
    prints.erase(std::unique(prints.begin(), prints.end()), prints.end());
    // The gaps of n values spread over 2^bits average 2^(bits - log2 n): that many low bits are
    // written as they are, the rest in unary.
    const int low = std::max(0, bits - spread(prints.size()));
    BitWriter writer;
    quint64 previous = 0;
    for (const quint64 value : std::as_const(prints)) {
        const quint64 gap = value - previous;
        previous = value;
        for (quint64 high = low >= kHashBits ? 0 : gap >> low; high > 0; --high)
            writer.put(true);
        writer.put(false);
        writer.put(gap, low);
    }
    return QStringList{kVersion, QString::number(bits), QString::number(low), QString::number(prints.size()),
                       QString::fromLatin1(writer.bytes().toBase64())}
        .join(QLatin1Char(':'));
}

FingerprintSet FingerprintSet::decode(const QString &text)
{
    FingerprintSet set;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 5 || parts.at(0) != kVersion)
        return set;
    bool ok = true;
    const int bits = parts.at(1).toInt(&ok);
    const int low = ok ? parts.at(2).toInt(&ok) : 0;
    const qsizetype count = ok ? parts.at(3).toLongLong(&ok) : 0;
    if (!ok || bits < 1 || bits > kHashBits || low < 0 || low > bits || count < 0 || count > maxSize)
        return set;
    const QByteArray bytes = QByteArray::fromBase64(parts.at(4).toLatin1());
    BitReader reader(bytes);
    std::vector<quint64> values;
    values.reserve(size_t(count));
    quint64 previous = 0;
    for (qsizetype i = 0; i < count; ++i) {
        quint64 high = 0;
        bool bit = true;
        while (bit) {
            if (!reader.get(bit))
                return set;
            high += bit ? 1 : 0;
        }
        quint64 rest = 0;
        if (!reader.get(rest, low))
            return set;
        previous += (low >= kHashBits ? 0 : high << low) | rest;
        values.push_back(previous);
    }
    set.m_values = std::move(values);
    set.m_bits = bits;
    return set;
}

bool FingerprintSet::contains(quint64 print) const
{
    return m_bits > 0 && std::binary_search(m_values.begin(), m_values.end(), cut(print, m_bits));
}
