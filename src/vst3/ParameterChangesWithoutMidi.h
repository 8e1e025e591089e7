#pragma once

#include "vst3/Vst3Sdk.h"

#include <array>

//==============================================================================
/** The host's parameter changes of a block as JUCE's component gets them:
    the host's queues in the host's order, less those that
    ParameterMidiEventList plays as MIDI messages (the MIDI-controller and
    program parameters), and less every point whose value is not finite.
    JUCE would otherwise turn the controller queues into MIDI a second time,
    in its own order, and hand a value that is not a number to a parameter,
    whose range reads it as its lowest value.

    [audio] select() and every IParameterChanges call. Never allocates.
*/
class ParameterChangesWithoutMidi final  : public Steinberg::Vst::IParameterChanges
{
public:
    /** Queues passed on per block; more than any host sends, one per parameter. */
    static constexpr int capacity = 4096;

    /** Picks the queues to pass on, with the MIDI queues or without them.
        True when the view differs from the host's changes, so that JUCE
        should read this view instead. */
    bool select (Steinberg::Vst::IParameterChanges& hostChanges, bool withMidiQueues = false) noexcept;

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
    /** A host's queue less its points whose value is not finite. */
    class FinitePoints final  : public Steinberg::Vst::IParamValueQueue
    {
    public:
        /** Shows the queue's finite points; false when it has none. */
        bool show (Steinberg::Vst::IParamValueQueue& hostQueue) noexcept;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override;
        Steinberg::int32 PLUGIN_API getPointCount() override;
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& value) override;

        /** The host's input: nothing may be added. */
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
        Steinberg::uint32 PLUGIN_API release() override    { return 1; }

    private:
        Steinberg::Vst::IParamValueQueue* host = nullptr;
        Steinberg::int32 numFinite = 0;
        Steinberg::int32 lastRead = -1, lastReadPoint = 0;     // the finite point read last, and its index in the host's queue
    };

    /** Whether any point of the queue the host can read is not finite. */
    static bool hasPointsNotFinite (Steinberg::Vst::IParamValueQueue& queue) noexcept;

    std::array<Steinberg::Vst::IParamValueQueue*, capacity> selected {};    // the host's queues or views of them
    std::array<FinitePoints, capacity> views;
    int numSelected = 0;
};
