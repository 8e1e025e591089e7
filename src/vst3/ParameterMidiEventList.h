#pragma once

#include "vst3/InputEventList.h"

#include <array>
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

    A flush call (no samples, no buses) is not played by JUCE: the component
    plays the whole list of such a call at once, as blocks of no length
    (OrderedBlockMidi::playInSlices).

    Limits: a block's points make at most `capacity` messages. Where a block
    has more, every queue keeps its last point and shares the room with the
    others, its points taken evenly over the queue.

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
    /** Messages a block's points make at most. */
    static constexpr int capacity = 4096;

    /** Whether JUCE must not see a parameter's changes, as this list plays them. */
    static bool isMidiParameter (Steinberg::Vst::ParamID id) noexcept;

    /** Reads this block's points of the MIDI-controller and program
        parameters and puts the host's events behind them. True when the
        block has messages of its own, so that this list rather than the
        host's is the block's. Without programs, the program parameters'
        points are left out. */
    bool collect (Steinberg::Vst::IParameterChanges* parameterChanges,
                  Steinberg::Vst::IEventList* hostEvents, bool withPrograms = true) noexcept;

    /** The block's messages, before the host's events or among them. */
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

    static int rankOf (int controller) noexcept;
    bool reads (Steinberg::Vst::ParamID id) const noexcept;
    void sortMessages() noexcept;
    void readQueues (Steinberg::Vst::IParameterChanges& changes) noexcept;
    void readQueue (Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32 queueIndex, Steinberg::int32 quota) noexcept;
    bool readPoint (Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32 pointIndex, Steinberg::int32 queueIndex,
                    int channel, int controller) noexcept;
    void placeProgramsAfterHostBankSelects() noexcept;

    std::array<Message, capacity> messages {};
    int numMessages = 0;
    Steinberg::Vst::IEventList* host = nullptr;
    bool programsRead = true;

    // Program changes placed among the host's events, each after the host
    // event whose index it holds (ascending).
    std::array<Message, capacity> placedPrograms {};
    std::array<Steinberg::int32, capacity> placedAfter {};
    int numPlacedPrograms = 0;

    // Working space of one collect() call.
    std::array<Steinberg::int32, capacity> pointCounts {};
    std::array<std::pair<Steinberg::int32, Steinberg::int32>, capacity> programs {};
};
