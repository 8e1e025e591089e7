#pragma once

#include "vst3/InputEventList.h"

#include <array>
#include <atomic>
#include <utility>

//==============================================================================
/** A block's event list in place of the host's: the MIDI
    messages that the host sent as parameter changes, then the host's own
    events, read from the host's list as they are asked for.

    Hosts send a MIDI track's channel controllers, channel pressure and pitch
    bend through IMidiMapping as changes of JUCE's MIDI-controller
    parameters, one queue per controller, and a part's program as a change of
    its program parameter. Every point of those queues becomes one message at
    its sample offset (a negative offset counts as 0). Where points of
    several queues meet at one offset they are ordered as a MIDI stream has
    them: the n-th points of all queues together, before the (n+1)-th; within
    them other controllers, pressure and bend first, then the parameter-number
    controllers (99, 98, 101, 100), then data entry and increment (6, 38, 96,
    97), then a parameter number set to 127/127 (the null that closes an RPN
    or NRPN), then the program change, so that a bank select precedes it.

    A flush call (no samples, no buses) is not played by JUCE: its messages
    are kept and come first, at sample 0, in the next block that is played.

    Limits: a block's own points make at most `capacity` messages, and the
    kept ones take room of their own, so they never crowd out the next
    block's. Where a block has more points, every queue keeps its last point
    and shares the room with the others, its points taken evenly over the
    queue; where kept messages reach the limit, only the last message of
    each controller (and each channel's program) stays, in order: a
    controller's end value matters more than its path.

    A program change from a program parameter follows the host's bank select
    (CC0 or CC32, a legacy MIDI-CC event) for its channel at the same offset:
    it comes right after the last of them in the list, so that the bank the
    host selects there is the one the program is taken from.

    Every message of a block is played in that block, at its offset: a
    message kept back would play after host events the host placed after
    it (a program change after its note), and a bank select could part from
    its program change. The component hands the list to OrderedBlockMidi,
    which orders it with the host's events in time linear in the events;
    JUCE reads it only when that is not possible.

    A restored state or a deactivation discards what is kept (discardKept),
    so that a program kept from a flush call does not play over the restored
    programs.

    The messages are legacy MIDI-CC events, which OrderedBlockMidi (or
    JUCE) turns into controllers, channel pressure, pitch bend and program
    changes; both keep list order at equal offsets, so at one offset the
    processor sees these messages before the host's events (but a program
    change after the host's bank select, above).

    [audio] collect() and every IEventList call. Never allocates, never waits.
*/
class ParameterMidiEventList final  : public InputEventList
{
public:
    /** Messages a block's own points make at most, and messages kept from
        flush calls at most. */
    static constexpr int capacity = 4096;

    /** Whether JUCE must not see a parameter's changes, as this list plays them. */
    static bool isMidiParameter (Steinberg::Vst::ParamID id) noexcept;

    /** Reads this block's points of the MIDI-controller and program
        parameters, behind those kept from flush calls, and puts the host's
        events behind them. A flush call keeps them for the next block
        instead. True when the block has messages of its own, so that this
        list rather than the host's is the block's. */
    bool collect (Steinberg::Vst::IParameterChanges* parameterChanges,
                  Steinberg::Vst::IEventList* hostEvents,
                  bool isFlush) noexcept;

    /** [any] Drops the kept messages before the next collect() reads them:
        after a state is restored, or the component deactivated. */
    void discardKept() noexcept     { keptDiscarded.store (true, std::memory_order_release); }

    /** The block's messages (kept ones included), before the host's events
        or among them. */
    int getNumMessages() const noexcept             { return numMessages + numPlacedPrograms; }

    /** The program (0..127) a normalised value selects: value * 127 rounded
        to the nearest integer, ties to even, clamped. */
    static int programFor (double normalisedValue) noexcept;

    /** A controller or pressure value (0..127) and a pitch bend (0..16383)
        from a normalised value, as JUCE reads its MIDI-controller parameters. */
    static int controllerValueFor (double normalisedValue) noexcept;
    static int pitchBendFor (double normalisedValue) noexcept;

    //==============================================================================
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;


private:
    struct Message
    {
        Steinberg::int32 offset;
        Steinberg::int32 pointIndex;     // n-th point of its queue
        Steinberg::int32 rank;           // order among messages of one offset and point index
        Steinberg::int32 queueIndex;
        Steinberg::uint8 controller;     // 0..127, Vst::kAfterTouch, Vst::kPitchBend or Vst::kCtrlProgramChange
        Steinberg::int8 channel;         // 0..15
        Steinberg::int8 value, value2;
    };

    // One per channel and controller number (0..127, pressure, bend, program).
    static constexpr int numKeys = 16 * (Steinberg::Vst::kCtrlProgramChange + 1);
    static int keyOf (const Message& m) noexcept     { return m.channel * (Steinberg::Vst::kCtrlProgramChange + 1) + m.controller; }

    static int rankOf (int controller) noexcept;
    void sortNewMessages (int first) noexcept;
    void readQueues (Steinberg::Vst::IParameterChanges& changes) noexcept;
    void readQueue (Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32 queueIndex, Steinberg::int32 quota) noexcept;
    bool readPoint (Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32 pointIndex, Steinberg::int32 queueIndex,
                    int channel, int controller) noexcept;
    void keep (int first) noexcept;
    void placeProgramsAfterHostBankSelects (int first) noexcept;

    std::array<Message, 2 * capacity> messages {};     // the kept ones, then the block's own
    int numMessages = 0;
    std::array<Message, capacity> kept {};     // from flush calls
    int numKept = 0;
    std::atomic<bool> keptDiscarded { false };
    Steinberg::Vst::IEventList* host = nullptr;

    // Program changes placed among the host's events, each after the host
    // event whose index it holds (ascending).
    std::array<Message, capacity> placedPrograms {};
    std::array<Steinberg::int32, capacity> placedAfter {};
    int numPlacedPrograms = 0;

    // Working space of one collect() call.
    std::array<Steinberg::int32, capacity> pointCounts {};
    std::array<Steinberg::int32, numKeys> lastOfKey {};
    std::array<std::pair<Steinberg::int32, Steinberg::int32>, capacity> programs {};
};
