#pragma once

#include <QMutex>

// FFTW's planner is not thread-safe (executing a plan is): every plan in the process is made and
// destroyed under this lock.
QMutex &fftwPlannerLock();
