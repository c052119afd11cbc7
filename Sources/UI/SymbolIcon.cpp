/*
 * Looks a symbol name up as the SVG at :/symbols/<name>.svg in Qt's resources, and gives an empty
 * icon when that resource is absent.
 */
#include "UI/SymbolIcon.h"

#include <QFile>

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

} // namespace

bool SymbolIcon::exists(const QString &name)
{
    return QFile::exists(resourcePath(name));
}

QIcon SymbolIcon::icon(const QString &name)
{
    return exists(name) ? QIcon(resourcePath(name)) : QIcon();
}
