#include "vst3/KeptHostEvents.h"

#include "vst3/EventsForJuce.h"

#include <cstring>

using namespace Steinberg;

//==============================================================================
KeptHostEvents::KeptHostEvents()
    : events ((size_t) capacity), bytes ((size_t) dataBytes)
{
}

void KeptHostEvents::takeDiscard() noexcept
{
    if (keptDiscarded.exchange (false, std::memory_order_acquire))
        numKept = 0;
}

void KeptHostEvents::keep (Vst::IEventList* hostEvents) noexcept
{
    takeDiscard();

    // What a block was handed is no longer read.
    numPlaying = 0;

    if (numKept == 0)
        numBytes = 0;

    if (hostEvents == nullptr)
        return;

    const auto numEvents = hostEvents->getEventCount();

    for (int32 i = 0; i < numEvents && numKept < capacity; ++i)
    {
        Vst::Event e {};

        if (hostEvents->getEvent (i, e) != kResultOk || ! EventsForJuce::isSafeForJuce (e))
            continue;

        if (e.type == Vst::Event::kDataEvent)
        {
            if (e.data.size > (uint32) (dataBytes - numBytes))
                continue;

            std::memcpy (bytes.data() + numBytes, e.data.bytes, e.data.size);
            e.data.bytes = bytes.data() + numBytes;
            numBytes += (int) e.data.size;
        }

        e.sampleOffset = 0;
        events[(size_t) numKept++] = e;
    }
}

Vst::IEventList* KeptHostEvents::withBlock (Vst::IEventList* hostEvents) noexcept
{
    takeDiscard();

    numPlaying = numKept;
    numKept = 0;
    host = hostEvents;

    return numPlaying > 0 ? this : hostEvents;
}

//==============================================================================
int32 PLUGIN_API KeptHostEvents::getEventCount()
{
    return numPlaying + (host != nullptr ? host->getEventCount() : 0);
}

tresult PLUGIN_API KeptHostEvents::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0)
        return kInvalidArgument;

    if (index >= numPlaying)
        return host != nullptr ? host->getEvent (index - numPlaying, e) : kInvalidArgument;

    e = events[(size_t) index];
    return kResultOk;
}

