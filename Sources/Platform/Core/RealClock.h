/*
 * Clock backed by the process's real time; shared() gives one instance, built at its first use.
 */
#pragma once

#include "Platform/Core/Clock.h"

#include <QElapsedTimer>

class RealClock final : public Clock {
public:
    RealClock();

    double now() const override;
    QDateTime currentDate() const override;
    QCoro::Task<> sleep(double seconds) override;

    // The process-wide real clock.
    static RealClock &shared();

private:
    QElapsedTimer m_elapsed;
};
