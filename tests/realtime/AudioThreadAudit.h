#pragma once

#include <atomic>

//==============================================================================
/** Counts what the audio thread must never do: heap allocations and waits on
    a mutex. The binary that links this replaces the C library's allocation
    functions and pthread_mutex_lock; only the thread inside an Audit scope
    is counted. */
namespace AudioThreadAudit
{
    struct Counts
    {
        int allocations = 0;
        int lockWaits = 0;
    };

    /** Marks the calling thread as the audio thread for the scope's life. */
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope() noexcept;
    };

    Counts counts() noexcept;
    void reset() noexcept;
}
