#pragma once

#include <QException>
#include <QString>

// A failure of speaker diarisation: its parameters could not be prepared, or a recording could
// not be processed. Carried unchanged through a QFuture. The message is for the log, in Chinese.
class DiarizationError : public QException {
public:
    explicit DiarizationError(const QString &message) : m_message(message), m_bytes(message.toUtf8()) {}

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_bytes.constData(); }
    void raise() const override { throw *this; }
    DiarizationError *clone() const override { return new DiarizationError(*this); }

private:
    QString m_message;
    QByteArray m_bytes;
};
