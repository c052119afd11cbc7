#pragma once

#include "Platform/Speech/SpeechModelLocator.h"

#include <QString>

// A model's pronouncing dictionary cut down to the words its language model knows. pocketsphinx's
// n-gram search skips every dictionary word the language model lacks, yet a decoder loads them
// all: the en-us model's 135,000 entries take 0.25 s and 91 MB a decoder, the 79,000 the language
// model knows 0.20 s and 79 MB, for the same recognition. Safe to call from any thread.
class TrimmedDictionary {
public:
    // The dictionary a decoder of `model` should load: the trimmed copy kept in `folder`, made on
    // first use and again when the model's files change, or the model's own when none can be made.
    static QString forModel(const SpeechModel &model, const QString &folder);
    // Where the copies are kept: the application's cache folder.
    static QString defaultFolder();
};
