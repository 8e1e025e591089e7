#include "AudioThreadAudit.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace
{
    thread_local bool auditing = false;
    std::atomic<int> allocations { 0 };
    std::atomic<int> lockWaits { 0 };

    // ORVANTA_AUDIT_ABORT=1 stops at the first offence, for a debugger's backtrace.
    const bool abortOnOffence = std::getenv ("ORVANTA_AUDIT_ABORT") != nullptr;

    void noteAllocation() noexcept
    {
        if (auditing)
        {
            if (abortOnOffence)
                std::abort();

            allocations.fetch_add (1, std::memory_order_relaxed);
        }
    }
}

AudioThreadAudit::Scope::Scope() noexcept    { auditing = true; }
AudioThreadAudit::Scope::~Scope() noexcept   { auditing = false; }

AudioThreadAudit::Counts AudioThreadAudit::counts() noexcept
{
    return { allocations.load(), lockWaits.load() };
}

void AudioThreadAudit::reset() noexcept
{
    allocations = 0;
    lockWaits = 0;
}

//==============================================================================
// The C library's own entry points stay reachable under these names; every
// allocation in the process (operator new, FluidSynth, GLib) comes through
// the replacements below.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    // A lock that is free costs nothing; one that is held makes the caller
    // wait, which is what the audio thread must never do.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using LockFunction = int (*) (pthread_mutex_t*);
        static const auto realLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        if (pthread_mutex_trylock (mutex) == 0)
            return 0;

        if (auditing)
        {
            if (abortOnOffence)
                std::abort();

            lockWaits.fetch_add (1, std::memory_order_relaxed);
        }

        return realLock (mutex);
    }
}
