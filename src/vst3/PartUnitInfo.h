#pragma once

#include "vst3/Vst3Sdk.h"

//==============================================================================
/** The unit and program-list tables a host sees: JUCE's own rows first (its
    root unit, its parameter-group units, its "Factory Presets" list while
    the processor reports programs), then one unit per part with the part's
    GM2 program list, and the two GM2 lists.

    It answers on top of JUCE's IUnitInfo, asking it again on every call, so
    it follows whatever JUCE reports (the group units, the processor's
    programs). Both the component and the connected controller answer with
    it, so that the host gets the same tables from either.

    [message] Every call; it keeps no state of its own.
*/
class PartUnitInfo
{
public:
    using int32 = Steinberg::int32;

    /** The inner IUnitInfo must outlive this object. */
    explicit PartUnitInfo (Steinberg::Vst::IUnitInfo& juceUnits) noexcept  : inner (juceUnits) {}

    int32 getUnitCount();
    Steinberg::tresult getUnitInfo (int32 unitIndex, Steinberg::Vst::UnitInfo& info);
    int32 getProgramListCount();
    Steinberg::tresult getProgramListInfo (int32 listIndex, Steinberg::Vst::ProgramListInfo& info);
    Steinberg::tresult getProgramName (Steinberg::Vst::ProgramListID listId, int32 programIndex, Steinberg::Vst::String128 name);

    /** The processor names no keys, so no program has pitch names. */
    Steinberg::tresult hasProgramPitchNames (Steinberg::Vst::ProgramListID, int32);
    Steinberg::tresult getProgramPitchName (Steinberg::Vst::ProgramListID, int32, Steinberg::int16, Steinberg::Vst::String128 name);

    /** Channel c of the event input is played by part c + 1, and the
        channels of the four outputs belong to the root unit (kResultOk).
        A bus or channel the plug-in does not have has no unit: kResultFalse,
        with the root unit in unitId. */
    Steinberg::tresult getUnitByBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                     int32 busIndex, int32 channel, Steinberg::Vst::UnitID& unitId);

    //==============================================================================
    /** The GM2 name of a program of one of the two GM2 lists; false (and an
        empty name) for another list or an index outside 0..127. */
    static bool gm2ProgramName (Steinberg::Vst::ProgramListID listId, int32 programIndex, Steinberg::Vst::String128 name);

    /** The name the "Factory Presets" list gives the processor's program,
        which names none itself. */
    static constexpr const char* factoryProgramName = "Default";

    /** Copies ASCII text into a VST3 name field: at most 127 characters and
        always a terminating zero. */
    static void copyName (Steinberg::Vst::String128 name, const char* text);

private:
    static constexpr int32 numOutputBuses = 4, channelsPerOutputBus = 2;

    Steinberg::Vst::IUnitInfo& inner;
};
