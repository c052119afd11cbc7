#pragma once

#include <QStringView>

#include <memory>
#include <vector>

// Many short strings copied into a few large blocks, each one a view that stays valid as long as
// the pool: a table of tens of thousands of words then costs a few allocations instead of one a
// string. Blocks never grow, so adding moves nothing already held. Nothing is ever removed.
class StringPool {
public:
    QStringView add(QStringView text);

private:
    static constexpr qsizetype blockSize = 64 * 1024; // characters

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_used = blockSize; // in the last block; full before the first
};
