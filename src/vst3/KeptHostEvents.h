#pragma once

#include "vst3/InputEventList.h"

#include <array>
#include <atomic>
#include <vector>

//==============================================================================
/** The host's events of flush calls, kept for the next block that is played.

    JUCE renders nothing in a call without samples and buses (hosts flush
    parameters that way) and drops the events it read there, so a note-off
    sent in such a call would leave its note sounding. keep() copies the
    call's events here instead, data bytes included; the next block plays
    them first among the host's events, at sample 0, in the order they came
    (behind them the block's own events): withBlock() puts this list in front
    of the block's.

    Up to `capacity` events and `dataBytes` bytes of system exclusive data are
    kept; later events beyond either are dropped, as are events JUCE could not
    take (EventsForJuce). A restored state or a deactivation discards what is
    kept (discardKept).

    [audio] keep(), withBlock() and every IEventList call: never allocates,
    never waits. [any] discardKept().
*/
class KeptHostEvents final  : public InputEventList
{
public:
    static constexpr int capacity = 8192;
    static constexpr int dataBytes = 1 << 16;

    KeptHostEvents();

    /** [audio] Keeps a flush call's events behind those already kept. */
    void keep (Steinberg::Vst::IEventList* hostEvents) noexcept;

    /** [audio] The list a block plays: the kept events, then the block's
        own; the block's list itself when nothing is kept. The kept events
        are handed over: the next keep() starts afresh. */
    Steinberg::Vst::IEventList* withBlock (Steinberg::Vst::IEventList* hostEvents) noexcept;

    /** [any] Drops the kept events before the next keep() or withBlock(). */
    void discardKept() noexcept     { keptDiscarded.store (true, std::memory_order_release); }

    int getNumKept() const noexcept     { return numKept; }

    //==============================================================================
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;

private:
    void takeDiscard() noexcept;

    std::vector<Steinberg::Vst::Event> events;
    std::vector<Steinberg::uint8> bytes;
    int numKept = 0, numBytes = 0;

    // The events handed to a block, and the block's own behind them.
    int numPlaying = 0;
    Steinberg::Vst::IEventList* host = nullptr;

    std::atomic<bool> keptDiscarded { false };
};
