#pragma once

#include "vst3/InputEventList.h"

#include <array>
#include <atomic>
#include <vector>

//==============================================================================
/** What flush calls sent, kept for the next block that is played.

    JUCE renders nothing in a call without samples and buses (hosts flush
    parameters that way) and drops the events it read there, so a note-off
    sent in such a call would leave its note sounding. keep() copies the
    call's whole list instead, data bytes included: the messages of the
    MIDI-controller and program parameters and the host's own events, in the
    order a block plays them (a program change already after the host's bank
    select of its channel). The next block plays them first, at sample 0, in
    the order they came, before anything of its own, its parameters'
    messages included: withBlock() puts this list in front of the block's.

    What matters least goes first, and as it comes: all kept events play at
    one instant, so an earlier value of a controller (pressure, bend,
    program) that a later value of the same channel replaces is never heard,
    unless something in between reads it: a note or a channel-mode message
    of the channel, any system exclusive message, for a bank select a
    program change, for an RPN or NRPN number its data, for data entry
    another parameter number or the other half of the data. Such a value is
    merged away. Increments, CC98 (a SoundFont NRPN adds up the CC98 values
    after its CC99 120), channel-mode messages, poly pressure, notes and
    system exclusive data are never merged, and a note-off that repeats the
    last kept note event of its key is left out.

    Room: up to `generalRoom` events other than note-offs stay, later ones
    are dropped (a value that replaces an earlier one still goes in, in its
    place), and every other note-off: the room counts on the repeats left
    out, so no note-off is ever dropped. Nor is a message that ends sound (a
    pedal let go, all sound or notes off, a reset of all controllers, a mode
    change): past the room, one of each kind stays for a channel, a later one
    taking the place of the earlier. No note-on is kept past the room, so
    the later ends all that the earlier ended. Events JUCE could not take
    (EventsForJuce) and system exclusive data beyond `dataBytes` are dropped
    too. A restored state discards what is kept (discardKept).

    [audio] keep(), withBlock() and every IEventList call: never allocates,
    never waits; a call's work grows with its own events, and a block plays
    at most `mostPlayed` kept ones. [any] discardKept().
*/
class KeptHostEvents final  : public InputEventList
{
public:
    /** Events other than note-offs that stay at most. */
    static constexpr int generalRoom = 8192;

    /** Kinds of message that end sound: CC64, CC66 and CC69 below 64, CC120,
        CC121 and CC123 to CC127. */
    static constexpr int numSoundEnders = 10;

    /** Kept events a block plays at most: the general room, a note-off for
        each key besides one for each note-on, and past the room one message
        of each kind that ends sound for each channel. */
    static constexpr int mostPlayed = 2 * generalRoom + 16 * 128 + 16 * numSoundEnders;

    /** Kept events at most, merged-away ones included until the next merge:
        room for as many again as merge, so that merging is rare. */
    static constexpr int capacity = mostPlayed + generalRoom;

    static constexpr int dataBytes = 1 << 16;

    KeptHostEvents();

    /** [audio] Keeps a call's events behind those already kept, in list
        order, or for a refused block in time order: its list is two runs in
        time order (its parameters' messages, then its events), which are
        merged, the first run's events first at equal offsets. */
    void keep (Steinberg::Vst::IEventList* events, bool inTimeOrder = false) noexcept;

    /** [audio] The list a block plays: the kept events, then the block's
        own; the block's list itself when nothing is kept. The kept events
        are handed over: the next keep() starts afresh. */
    Steinberg::Vst::IEventList* withBlock (Steinberg::Vst::IEventList* blockEvents) noexcept;

    /** [any] Drops the kept events before the next keep() or withBlock(). */
    void discardKept() noexcept     { keptDiscarded.store (true, std::memory_order_release); }

    /** Kept events, merged-away ones left out. */
    int getNumKept() const noexcept     { return numKept - numMerged; }

    //==============================================================================
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;

private:
    // One per channel and controller number (0..127, pressure, bend, program).
    static constexpr int keysPerChannel = Steinberg::Vst::kCtrlProgramChange + 1;

    enum class NoteState : Steinberg::uint8 { none, on, off };

    struct Barriers
    {
        int note = -1, program = -1, parameterNumber = -1, dataMsb = -1, dataLsb = -1, dataAny = -1;
    };

    void takeDiscard() noexcept;
    void clear() noexcept;
    void add (const Steinberg::Vst::Event& e) noexcept;
    void note (int index, bool mayMerge) noexcept;
    int lastReaderOf (int channel, int number) const noexcept;
    void merge() noexcept;

    std::vector<Steinberg::Vst::Event> events;
    std::vector<bool> merged, pastRoom;
    std::vector<Steinberg::uint8> bytes;
    int numKept = 0, numBytes = 0, numGeneral = 0, numMerged = 0;

    // Where each controller's last value, each channel's last reader of a
    // value and the last system exclusive message sit among the kept events.
    std::array<int, 16 * keysPerChannel> lastOfKey {};
    std::array<int, 16 * numSoundEnders> lastPastRoom {};
    std::array<Barriers, 16> barriers {};
    int lastSysex = -1;
    std::array<NoteState, 16 * 128> noteStates {};

    // The events handed to a block, and the block's own behind them.
    int numPlaying = 0;
    Steinberg::Vst::IEventList* host = nullptr;

    std::atomic<bool> keptDiscarded { false };
};
