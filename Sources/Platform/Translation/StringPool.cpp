#include "Platform/Translation/StringPool.h"

#include <algorithm>

QStringView StringPool::add(QStringView text)
{
    if (text.isEmpty())
        return {};
    if (text.size() > blockSize - m_used) {
        // A string longer than a block gets one of its own.
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(std::max(blockSize, text.size())));
        m_used = 0;
    }
    char16_t *at = m_blocks.back().get() + m_used;
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    m_used += text.size();
    return {at, text.size()};
}
