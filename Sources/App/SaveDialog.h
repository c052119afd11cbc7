#pragma once

#include <QString>

#include <functional>
#include <optional>

// A save panel that the views provide: asks the user where to save a file. Not modal.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;

    // Shows the panel with `suggestedName` in its name field and returns at once. Calls `done`
    // once, with the chosen path, or nothing when the user cancelled, and then lets go of it.
    virtual void begin(const QString &suggestedName, std::function<void(std::optional<QString> path)> done) = 0;
};
