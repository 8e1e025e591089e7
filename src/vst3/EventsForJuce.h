#pragma once

#include "vst3/InputEventList.h"

//==============================================================================
/** A host's event list as JUCE's wrapper may read it: the same events, less
    those JUCE cannot take, which read as missing (JUCE skips an event it
    cannot get).

    JUCE copies a data event's bytes without asking whether there are any,
    and its MIDI buffer steps from event to event by a 16-bit sum of an
    event's size and its 6-byte header: a system exclusive message of 65,530
    to 65,535 bytes (65,528 to 65,533 data bytes between 0xF0 and 0xF7) makes
    that step 0 or a few bytes, so that inserting behind it never ends or
    corrupts the buffer. Such events are dropped here.

    [audio] Never allocates; an event costs at most one bounded scan of its
    data bytes.
*/
class EventsForJuce final  : public InputEventList
{
public:
    /** The longest message JUCE's MIDI buffer steps over correctly. */
    static constexpr int maxJuceEventBytes = 0xffff - 6;

    /** Whether JUCE's wrapper can take this event as the host sent it. */
    static bool isSafeForJuce (const Steinberg::Vst::Event& e) noexcept;

    /** [audio] This list in front of the given one; nullptr for none. */
    Steinberg::Vst::IEventList* around (Steinberg::Vst::IEventList* hostEvents) noexcept
    {
        source = hostEvents;
        return hostEvents != nullptr ? this : nullptr;
    }

    //==============================================================================
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;

private:
    Steinberg::Vst::IEventList* source = nullptr;
};
