#include "vst3/EventsForJuce.h"

#include <algorithm>

using namespace Steinberg;

//==============================================================================
bool EventsForJuce::isSafeForJuce (const Vst::Event& e) noexcept
{
    if (e.type != Vst::Event::kDataEvent)
        return true;

    if (e.data.bytes == nullptr)
        return false;

    // JUCE wraps the bytes in 0xF0 ... 0xF7 and keeps them up to the first
    // 0xF7: the message is short enough when the data is, or when an 0xF7
    // comes early enough.
    constexpr auto maxDataBytes = (uint32) maxJuceEventBytes - 2;

    if (e.data.size <= maxDataBytes)
        return true;

    // An 0xF7 at index k ends a message of k + 2 bytes.
    const auto* end = e.data.bytes + maxDataBytes + 1;
    return std::find (e.data.bytes, end, (uint8) 0xf7) != end;
}

//==============================================================================
int32 PLUGIN_API EventsForJuce::getEventCount()
{
    return source != nullptr ? source->getEventCount() : 0;
}

tresult PLUGIN_API EventsForJuce::getEvent (int32 index, Vst::Event& e)
{
    if (source == nullptr)
        return kInvalidArgument;

    const auto result = source->getEvent (index, e);

    if (result == kResultOk && ! isSafeForJuce (e))
    {
        e = {};
        return kResultFalse;
    }

    return result;
}

