#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// Files remembered in few bytes: each by a fingerprint of its name, size and last write, cut to as
// many bits as leave about one chance in a million that a file not remembered passes for one that
// is, and kept as the sorted fingerprints' gaps in a Golomb–Rice code (about 23 bits a file).
// Beyond `preciseSize` files the text stays as long as theirs, each file keeping fewer bits, until
// each is down to its fewest: a file not remembered passes more often (one in 16 at worst), but
// every file remembered is still found, so none is told again.
class FingerprintSet {
public:
    // The most files remembered with one chance in a million.
    static constexpr qsizetype preciseSize = 50'000;
    // The most files remembered; those beyond are left out.
    static constexpr qsizetype maxSize = 500'000;

    static quint64 of(const QFileInfo &file);
    // The text that `decode` reads back.
    static QString encode(QList<quint64> prints);
    // Nothing remembered when the text is not one that `encode` wrote.
    static FingerprintSet decode(const QString &text);

    bool contains(quint64 print) const;
    qsizetype size() const { return qsizetype(m_values.size()); }

private:
    // The fingerprints' top `m_bits` bits, sorted.
    std::vector<quint64> m_values;
    int m_bits = 0;
};
