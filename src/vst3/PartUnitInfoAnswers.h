#pragma once

#include "vst3/PartUnitInfo.h"

//==============================================================================
/** The IUnitInfo a proxy hands to hosts, shared by the component and the
    controller so that both give the same answers.

    The unit and program-list tables (units, lists, program names, pitch
    names, units of buses) come from the part tables while the proxy says
    they answer, else from JUCE's own unit information. Programs' attributes,
    the selected unit and program data always go to JUCE, which keeps them.

    No call lets an exception out; a missing name field is refused.

    Threads: [message], as hosts call IUnitInfo.
*/
class PartUnitInfoAnswers  : public Steinberg::Vst::IUnitInfo
{
public:
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId, Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                       Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 busIndex, Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override;

protected:
    PartUnitInfoAnswers() = default;

    /** JUCE's own unit information of the wrapped object. */
    virtual Steinberg::Vst::IUnitInfo& juceUnitInfo() = 0;

    /** The part tables if they answer now, else nullptr (JUCE's answer).
        Asked on every call, as it may change while the host holds the object. */
    virtual PartUnitInfo* partUnitsNow() = 0;

private:
    template <class Result, class Call>
    Result fromTablesNow (Result fallback, Call&& call);
};
