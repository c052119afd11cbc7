#pragma once

#include "UI/History/LocalModelProbe.h"

#include <QString>

// What the summary tab's status card shows for an availability: symbol,
// headline, explanation.
struct SummaryCard {
    QString symbol;
    QString headline;
    QString explanation;

    static SummaryCard forAvailability(LocalModelAvailability availability);
};
