#pragma once

#include <QFuture>
#include <QString>

// A pending download of a recognition model, with its progress.
class SpeechInstallationRequest {
public:
    virtual ~SpeechInstallationRequest() = default;

    virtual double fractionCompleted() const = 0;
    virtual bool isFinished() const = 0;
    // Downloads and installs the model. The result is empty on success, otherwise the reason for
    // the user.
    virtual QFuture<QString> downloadAndInstall() = 0;
};
