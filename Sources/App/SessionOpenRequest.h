#pragma once

#include <QMetaType>
#include <QString>

// A request to open the newest saved conversation on a tab of its detail view. `seq` grows with
// every request, so asking twice for the same tab is still a change.
struct SessionOpenRequest {
    QString tab = QStringLiteral("readback"); // "readback", "review", "summary" or what automation names
    int seq = 0;

    bool operator==(const SessionOpenRequest &) const = default;
};

Q_DECLARE_METATYPE(SessionOpenRequest)
