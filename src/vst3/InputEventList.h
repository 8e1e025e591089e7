#pragma once

#include "vst3/Vst3Sdk.h"

//==============================================================================
/** An event list the component proxy hands on within one process call: what
    the processor or the framework reads as the block's input.

    It lives inside the proxy and only for the duration of a process call, so
    references are not counted; it is the host's input, so nothing may be
    added. Subclasses give the count and the events.
*/
class InputEventList  : public Steinberg::Vst::IEventList
{
public:
    virtual ~InputEventList() = default;

    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event&) override    { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override
    {
        using namespace Steinberg;

        if (obj == nullptr)
            return kInvalidArgument;

        if (FUnknownPrivate::iidEqual (queriedIid, Vst::IEventList::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
        {
            *obj = static_cast<Vst::IEventList*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }
};
