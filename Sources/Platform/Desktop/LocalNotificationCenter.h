#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// The application's own notifications, inside the process. Posting and observing happen on the
// main thread; observers run in the order they were added and are never removed.
class LocalNotificationCenter {
public:
    using Observer = std::function<void()>;

    static LocalNotificationCenter &defaultCenter();

    void addObserver(const QString &name, Observer observer);
    void post(const QString &name);

private:
    std::vector<std::pair<QString, Observer>> m_observers;
};
