#pragma once

#include <ctime>

//==============================================================================
/** CPU time of the whole process, in seconds. On a machine that other work
    shares, it leaves out the time the scheduler gave to other processes,
    which wall time counts. */
inline double processCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}
