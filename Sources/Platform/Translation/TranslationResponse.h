#pragma once

#include <QString>

// What a session answers for one text.
struct TranslationResponse {
    QString sourceText;
    QString targetText;
};
