#pragma once

#include "vst3/Vst3Sdk.h"

#include <atomic>

//==============================================================================
/** The FUnknown reference counting of an object that implements the given
    interfaces: it starts with one reference (its creator's) and deletes
    itself when the last one goes.

    queryInterface stays with the object, as only it knows which iid is which
    of its interfaces and what it hands on to the object it wraps; answer()
    is the step its own answers share.

    Threads: any; the count is atomic.
*/
template <class... Interfaces>
class RefCountedObject  : public Interfaces...
{
public:
    Steinberg::uint32 PLUGIN_API addRef() override
    {
        return ++refCount;
    }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto remaining = --refCount;

        if (remaining == 0)
            delete this;

        return remaining;
    }

protected:
    RefCountedObject() = default;

    // Hosts release through an interface pointer; the count deletes through
    // this class, so the object's own destructor has to be reached from here.
    virtual ~RefCountedObject() = default;

    /** Whether an asked-for iid is one of the given ones. */
    template <class... Iids>
    static bool isOneOf (const Steinberg::TUID queriedIid, const Iids&... iids)
    {
        return (Steinberg::FUnknownPrivate::iidEqual (queriedIid, iids) || ...);
    }

    /** Answers a queryInterface with one of this object's own interfaces,
        adding the reference the caller now holds. */
    template <class Interface>
    Steinberg::tresult answer (Interface* asked, void** obj)
    {
        addRef();
        *obj = asked;
        return Steinberg::kResultOk;
    }

private:
    std::atomic<Steinberg::uint32> refCount { 1 };
};
