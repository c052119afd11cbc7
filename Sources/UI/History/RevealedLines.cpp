/*
 * Flips one line's revealed state, then announces its id.
 */
#include "UI/History/RevealedLines.h"

void RevealedLines::toggle(const QUuid &id)
{
    if (!m_ids.remove(id))
        m_ids.insert(id);
    emit toggled(id);
}
