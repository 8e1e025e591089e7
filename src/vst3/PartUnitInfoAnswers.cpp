/*
 * Implements IUnitInfo by sending the table calls through fromTablesNow, which asks partUnitsNow()
 * afresh each time and uses the part tables when they are given, otherwise JUCE's unit
 * information. Program attributes, the selected unit, selection and program data always go to
 * juceUnitInfo(). Every call runs inside withoutThrowing with a fallback value: 0 for counts,
 * kInternalError for results, the root unit for the selected unit.
 */
#include "vst3/PartUnitInfoAnswers.h"

#include "vst3/NoThrow.h"

using namespace Steinberg;

//==============================================================================
// PartUnitInfo has JUCE's signatures for the calls it answers, so one generic
// call asks whichever of the two answers now.
template <class Result, class Call>
Result PartUnitInfoAnswers::fromTablesNow (Result fallback, Call&& call)
{
    // The lambda runs on each call, so a change in partUnitsNow() takes effect on the very next
    // host call.
    return withoutThrowing (fallback, [&]() -> Result
    {
        auto* parts = partUnitsNow();
        // The generic lambda is instantiated for both PartUnitInfo and IUnitInfo, which works
        // because their method names and arguments match.
        return parts != nullptr ? call (*parts) : call (juceUnitInfo());
    });
}

//==============================================================================
int32 PLUGIN_API PartUnitInfoAnswers::getUnitCount()
{
    // A fallback of 0 makes a failed call look to the host like an empty table.
    return fromTablesNow ((int32) 0, [] (auto& units) { return units.getUnitCount(); });
}

tresult PLUGIN_API PartUnitInfoAnswers::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info)
{
    return fromTablesNow ((tresult) kInternalError, [&] (auto& units) { return units.getUnitInfo (unitIndex, info); });
}

int32 PLUGIN_API PartUnitInfoAnswers::getProgramListCount()
{
    return fromTablesNow ((int32) 0, [] (auto& units) { return units.getProgramListCount(); });
}

tresult PLUGIN_API PartUnitInfoAnswers::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    return fromTablesNow ((tresult) kInternalError, [&] (auto& units) { return units.getProgramListInfo (listIndex, info); });
}

tresult PLUGIN_API PartUnitInfoAnswers::getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    // Refused before either table is asked, since both write into name.
    if (name == nullptr)
        return kInvalidArgument;

    return fromTablesNow ((tresult) kInternalError, [&] (auto& units) { return units.getProgramName (listId, programIndex, name); });
}

tresult PLUGIN_API PartUnitInfoAnswers::hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex)
{
    // With the part tables answering, this is always kResultFalse, as PartUnitInfo names no
    // pitches.
    return fromTablesNow ((tresult) kInternalError, [&] (auto& units) { return units.hasProgramPitchNames (listId, programIndex); });
}

tresult PLUGIN_API PartUnitInfoAnswers::getProgramPitchName (Vst::ProgramListID listId, int32 programIndex,
                                                             int16 midiPitch, Vst::String128 name)
{
    // Same guard as getProgramName: the answering tables write into name.
    if (name == nullptr)
        return kInvalidArgument;

    return fromTablesNow ((tresult) kInternalError, [&] (auto& units) { return units.getProgramPitchName (listId, programIndex, midiPitch, name); });
}

tresult PLUGIN_API PartUnitInfoAnswers::getUnitByBus (Vst::MediaType type, Vst::BusDirection dir,
                                                      int32 busIndex, int32 channel, Vst::UnitID& unitId)
{
    return fromTablesNow ((tresult) kInternalError, [&] (auto& units) { return units.getUnitByBus (type, dir, busIndex, channel, unitId); });
}

//==============================================================================
tresult PLUGIN_API PartUnitInfoAnswers::getProgramInfo (Vst::ProgramListID listId, int32 programIndex,
                                                        Vst::CString attributeId, Vst::String128 attributeValue)
{
    // Not routed through fromTablesNow, so even GM2 list ids are asked of JUCE here.
    return withoutThrowing ((tresult) kInternalError, [&] { return juceUnitInfo().getProgramInfo (listId, programIndex, attributeId, attributeValue); });
}

Vst::UnitID PLUGIN_API PartUnitInfoAnswers::getSelectedUnit()
{
    // The root unit is the fallback, since a UnitID has no error value.
    return withoutThrowing ((Vst::UnitID) Vst::kRootUnitId, [&] { return juceUnitInfo().getSelectedUnit(); });
}

tresult PLUGIN_API PartUnitInfoAnswers::selectUnit (Vst::UnitID unitId)
{
    return withoutThrowing ((tresult) kInternalError, [&] { return juceUnitInfo().selectUnit (unitId); });
}

tresult PLUGIN_API PartUnitInfoAnswers::setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    return withoutThrowing ((tresult) kInternalError, [&] { return juceUnitInfo().setUnitProgramData (listOrUnitId, programIndex, data); });
}
