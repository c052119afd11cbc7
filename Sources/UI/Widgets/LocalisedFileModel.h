#pragma once

#include <QIdentityProxyModel>

// The file list of the save panel with its sizes and dates written in the application's language:
// Qt's file model writes them in the session's locale, which is English ("13 bytes",
// "13 Dec 2026") where the session runs in C or English.
class LocalisedFileModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override;
};
