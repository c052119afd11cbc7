#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

// The lines of an open conversation whose translation is shown on the review tab; empty when
// the conversation opens, so every translation starts hidden. Shared by all rows of the tab.
class RevealedLines : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    void toggle(const QUuid &id);
    qsizetype size() const { return m_ids.size(); }

signals:
    void toggled(const QUuid &id);

private:
    QSet<QUuid> m_ids;
};
