#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One version offered by the update feed.
struct UpdateItem {
    QString version;        // dotted numbers, compared with the running version
    QString displayVersion; // what the user is shown
    QUrl url;               // the download, https only
    qint64 length = 0;      // bytes of the download
    QByteArray signature;   // base64 Ed25519 signature of the download
};
