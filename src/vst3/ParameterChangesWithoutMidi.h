#pragma once

#include "vst3/Vst3Sdk.h"

#include <array>

//==============================================================================
/** The host's parameter changes of a block as JUCE's component gets them:
    the host's queues in the host's order, less those that
    ParameterMidiEventList plays as MIDI messages (the MIDI-controller and
    program parameters). JUCE would otherwise turn the controller queues
    into MIDI a second time, in its own order.

    [audio] select() and every IParameterChanges call. Never allocates.
*/
class ParameterChangesWithoutMidi final  : public Steinberg::Vst::IParameterChanges
{
public:
    /** Queues passed on per block; more than any host sends, one per parameter. */
    static constexpr int capacity = 4096;

    /** Picks the queues to pass on. True when at least one was left out, so
        that JUCE should read this view instead of the host's changes. */
    bool select (Steinberg::Vst::IParameterChanges& hostChanges) noexcept;

    //==============================================================================
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;

    /** The changes are the host's input: nothing may be added. */
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

    /** It lives inside the component proxy and only for the duration of a
        process call, so references are not counted. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }

private:
    Steinberg::Vst::IParameterChanges* host = nullptr;
    std::array<Steinberg::int32, capacity> selected {};    // the host's queue indices
    int numSelected = 0;
};
