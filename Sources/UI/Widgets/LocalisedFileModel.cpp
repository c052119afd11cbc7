/*
 * Rewrites the display text of the size and date columns of a QFileSystemModel source in the
 * default QLocale. Every other column or role, and any source that is not a file system model,
 * passes through the identity proxy unchanged.
 */
#include "UI/Widgets/LocalisedFileModel.h"

#include <QFileSystemModel>
#include <QLocale>

namespace {

// The file model's columns.
constexpr int sizeColumn = 1;
constexpr int dateColumn = 3;

} // namespace

QVariant LocalisedFileModel::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Edit, decoration and sort roles keep the file model's own values, so only the text shown
    // changes.
    if (role != Qt::DisplayRole || !files || (index.column() != sizeColumn && index.column() != dateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    // The default locale, which the application sets to Simplified Chinese.
    const QLocale locale;
    if (index.column() == sizeColumn)
        return files->isDir(source) ? QString() : locale.formattedDataSize(files->size(source));
    return locale.toString(files->lastModified(source), QLocale::ShortFormat);
}
