#pragma once

#include <QString>

// Text that comes from outside the application (a recogniser, a translation engine, a file the
// user or another program wrote) made safe to store, show and export: control characters go
// (a terminal's escape sequence with its ESC), and so do the marks that set the direction of the
// text around them, which can turn a line around on screen, and the invisible characters that
// only hide in it (a byte order mark, a zero width space, tags outside an emoji, noncharacters).
// Half of a surrogate pair becomes U+FFFD. A line break stays only where the text may hold
// several lines; elsewhere it, like a tab, becomes a space so the words on either side stay apart.
// A text that needs no change is returned as it is.
class OutsideText {
public:
    enum class Lines { one, several };

    static QString clean(const QString &text, Lines lines = Lines::one);
    // Whether `clean` would change the text.
    static bool needsCleaning(const QString &text, Lines lines = Lines::one);
};
