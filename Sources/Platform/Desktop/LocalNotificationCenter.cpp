/*
 * post() walks the observer list by index and calls a copy of each match, so observers added
 * during a post are reached and growing the vector is harmless.
 */
#include "Platform/Desktop/LocalNotificationCenter.h"

LocalNotificationCenter &LocalNotificationCenter::defaultCenter()
{
    static LocalNotificationCenter center;
    return center;
}

void LocalNotificationCenter::addObserver(const QString &name, Observer observer)
{
    m_observers.emplace_back(name, std::move(observer));
}

void LocalNotificationCenter::post(const QString &name)
{
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        if (m_observers[i].first == name) {
            const Observer observer = m_observers[i].second;
            observer();
        }
    }
}
