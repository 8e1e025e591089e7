#pragma once

#include "vst3/Vst3Sdk.h"

#include <array>

//==============================================================================
/** The event list JUCE's component reads in place of the host's for a block
    in which the host moved part program parameters: first one program change
    per point of those parameters, then the host's own events, read from the
    host's list as they are asked for.

    JUCE has already put its controller-emulation messages into its MIDI
    buffer when it reads this list, and the buffer keeps insertion order at
    equal sample offsets; so at one offset the processor sees the emulated
    controllers, then these program changes, then the host's events.

    The program changes go to JUCE as legacy MIDI-CC events with
    kCtrlProgramChange, which JUCE turns into ordinary program changes.

    [audio] collect() and every IEventList call. Never allocates, never waits.
*/
class ProgramChangeEventList final  : public Steinberg::Vst::IEventList
{
public:
    /** Program changes held per block: 128 points for each of the 16 parts.
        Points beyond it are dropped. */
    static constexpr int capacity = 16 * 128;

    /** Reads the program parameters' points of this block and puts the
        host's events behind them. True when at least one program change was
        found; otherwise the host's data should go to JUCE untouched. */
    bool collect (Steinberg::Vst::IParameterChanges* parameterChanges,
                  Steinberg::Vst::IEventList* hostEvents) noexcept;

    int getNumProgramChanges() const noexcept      { return numChanges; }

    /** The program (0..127) a normalised parameter value selects: value * 127
        rounded to the nearest integer, ties to even, clamped. */
    static int programFor (double normalisedValue) noexcept;

    //==============================================================================
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;

    /** The list is the host's input: nothing may be added. */
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event&) override;

    /** It lives inside the component proxy and only for the duration of a
        process call, so references are not counted. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }

private:
    struct ProgramChange
    {
        Steinberg::int32 sampleOffset;
        Steinberg::int8 channel;       // 0..15
        Steinberg::int8 program;       // 0..127
    };

    std::array<ProgramChange, capacity> changes {};
    int numChanges = 0;
    Steinberg::Vst::IEventList* host = nullptr;
};
