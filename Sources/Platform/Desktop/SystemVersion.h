#pragma once

#include <QString>

// The operating system's version text, as the diagnostics report shows it: the kernel's version
// and the distribution's name, for example "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
namespace SystemVersion {

QString text();

} // namespace SystemVersion
