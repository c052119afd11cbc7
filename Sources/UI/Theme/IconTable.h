#pragma once

#include <QString>

// The one table from the symbol names the views use ("mic.fill", "stethoscope", ...) to a file of
// the Tabler set ("filled/microphone"). Only the files named here are compiled into the
// application (the build reads this table's source), so a symbol is added here alone.
namespace IconTable {

// The Tabler file for a symbol ("outline/x" or "filled/x", without ".svg"); empty when unknown.
QString fileFor(const QString &symbol);
// Every symbol of the table.
QStringList symbols();

} // namespace IconTable
