#pragma once

#include <QString>

// A message of another part (an engine's error, which is a whole sentence) quoted inside a
// sentence of ours, "……：%1。……": without its own closing full stops, so none is doubled.
namespace Clause {

QString inner(const QString &sentence);

} // namespace Clause
