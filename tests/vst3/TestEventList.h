/*
 * Lets a test stand in for the host's event list: events sit in a public vector that the test
 * fills directly or through noteOn, and the plug-in reads them back by index in the same order or
 * appends to them.
 */
#pragma once

#include "vst3/Vst3Sdk.h"

#include <vector>

//==============================================================================
/** A host's input event list: the events a test puts in, in that order.
    Owned by the test, so references are not counted. */
class TestEventList final  : public Steinberg::Vst::IEventList
{
public:
    std::vector<Steinberg::Vst::Event> events;

    /** Adds a note-on (channel 0..15) at a sample offset. */
    TestEventList& noteOn (int channel, int pitch, int sampleOffset, float velocity = 0.8f)
    {
        // Zero-initialised, so every field noteOn does not set, such as tuning and length, reads
        // as zero.
        Steinberg::Vst::Event e {};
        e.sampleOffset = sampleOffset;
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        e.noteOn.channel = (Steinberg::int16) channel;
        e.noteOn.pitch = (Steinberg::int16) pitch;
        e.noteOn.velocity = velocity;
        e.noteOn.noteId = -1;
        events.push_back (e);
        return *this;
    }

    Steinberg::int32 PLUGIN_API getEventCount() override     { return (Steinberg::int32) events.size(); }

    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        // An index outside 0..count-1 is refused with kInvalidArgument before the vector is
        // touched, and e is then left as the caller passed it.
        if (index < 0 || index >= getEventCount())
            return Steinberg::kInvalidArgument;

        e = events[(size_t) index];
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override
    {
        events.push_back (e);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }
};
