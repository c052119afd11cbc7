#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>

// The translation queue of the whole process. Results come back on the main thread in the order
// the texts were submitted.
class Translator {
public:
    virtual ~Translator() = default;

    virtual void setOnResult(std::function<void(const QUuid &id, const QString &chinese)> handler) = 0;
    virtual void setOnSessionError(std::function<void(const QString &message)> handler) = 0;
    virtual void setOnStatus(std::function<void(const QString &status)> handler) = 0;

    virtual void translate(const QString &text, const QUuid &id) = 0;
    // Waits at most `timeout` seconds for the submitted texts to be answered.
    virtual QCoro::Task<> drain(double timeout) = 0;
    // Closes the queue: texts already in it are still answered, those waiting for a session dropped.
    virtual void detach() = 0;
};
