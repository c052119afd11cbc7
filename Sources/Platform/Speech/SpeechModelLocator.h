#pragma once

#include <QList>
#include <QString>

#include <optional>

// One recognition model on disk: an acoustic model folder, a language model and a pronouncing
// dictionary for one locale.
struct SpeechModel {
    QString locale; // BCP 47, for example "en-US"
    QString acousticModel;
    QString languageModel;
    QString dictionary;
};

// Finds the recognition models on this computer. The models live in one root folder with a
// subfolder per locale (named like "en-us"), as Debian's pocketsphinx model packages lay them out.
// The root is, in order: the environment variable, the setting, the folder the build found.
class SpeechModelLocator {
public:
    static constexpr auto kModelDirVariable = "VORNALIS_SPEECH_MODEL_DIR";
    static constexpr auto kModelDirKey = "speechModelDir";

    // The model root in use now.
    static QString modelRoot();
    // The root of the installed pocketsphinx model packages, as the build found it.
    static QString defaultModelRoot();

    // Every complete model under `root`, ordered by locale.
    static QList<SpeechModel> modelsIn(const QString &root);
    // The model for `locale` (any spelling of its identifier) under `root`.
    static std::optional<SpeechModel> modelIn(const QString &root, const QString &locale);
};
