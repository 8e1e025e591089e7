#pragma once

#include "vst3/PartUnitInfo.h"
#include "vst3/Vst3Ids.h"

#include <array>
#include <atomic>

//==============================================================================
/** The edit controller a host holds: JUCE's controller, plus one
    program-change parameter per part ("Program 1" .. "Program 16", after all
    of JUCE's parameters) and the part units.

    The program parameters belong to this proxy alone: JUCE's controller
    never sees them, and the component turns the host's changes of them into
    program changes.

    IUnitInfo: JUCE's controller only knows the processor's units once the
    host has connected it to the component. Until then this proxy answers
    exactly as JUCE does (a lone root unit, no program lists); from then on it
    answers with the part tables, as the component does. "Connected" is
    whether JUCE's controller hands out the shared unit-information object
    (JUCE's private interface Vst3Ids::juceAudioProcessorIid), asked on every
    call: that covers hosts that connect directly and hosts whose connection
    proxies deliver JUCE's message later.

    Every other interface (IEditController2, IMidiMapping, IConnectionPoint,
    JUCE's private ones) is JUCE's object itself.

    Threads: [message], as hosts call an edit controller.
*/
class ControllerProxy final  : public Steinberg::Vst::IEditController,
                               public Steinberg::Vst::IUnitInfo
{
public:
    /** A new proxy (holding one reference) around JUCE's controller, whose
        reference it takes over; nullptr when the object lacks one of the
        interfaces wrapped here. */
    static Steinberg::Vst::IEditController* wrap (Steinberg::FUnknown* juceController);

    /** The record of the program parameter of part n (1..16). */
    static Steinberg::Vst::ParameterInfo programParameterInfo (int part);

    //==============================================================================
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    //==============================================================================
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                         Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

    //==============================================================================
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

private:
    ControllerProxy (Steinberg::IPtr<Steinberg::FUnknown> juceObject,
                     Steinberg::IPtr<Steinberg::Vst::IEditController> juceController,
                     Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnitInfo);
    ~ControllerProxy() = default;

    /** The part tables once JUCE's controller knows the processor, else nullptr. */
    PartUnitInfo* connectedUnits();

    std::atomic<Steinberg::uint32> refCount { 1 };
    Steinberg::IPtr<Steinberg::FUnknown> inner;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnits;
    PartUnitInfo partUnits;
    std::array<Steinberg::Vst::ParamValue, Vst3Ids::numParts> programValues {};
};
