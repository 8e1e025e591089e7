#pragma once

#include "vst3/PartUnitInfoAnswers.h"
#include "vst3/RefCountedObject.h"
#include "vst3/Vst3Ids.h"

#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <array>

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

    Every interface a host can get from it is the proxy's own, however it
    asks (COM identity): IEditController, IEditController2, IMidiMapping,
    IUnitInfo, IConnectionPoint and the channel-context IInfoListener, each
    passing the call on to JUCE's controller. Only JUCE's private interfaces
    (by which JUCE's component and controller find each other) lead to
    JUCE's object.

    States: a component state reaches JUCE only when it passes
    ComponentStateCheck (otherwise kResultFalse), and sets the program
    parameters to the restored parts' programs; a state taken is answered
    with kResultOk (JUCE's controller answers as the SDK's base class does,
    kNotImplemented, once it has done its work). The controller keeps no state
    of its own (JUCE writes none), so a non-empty controller state is refused.

    Values: the host is never handed a value that is not finite, and a
    value that is not finite from the host changes no parameter
    (setParamNormalized refuses it, getParamValueByString refuses text that
    reads as one and clamps the others to 0..1, getParamStringByValue gives
    no text for one). Text that names no value ("abc", "") is refused with
    kResultFalse: the processor's parameters read it as NaN, and JUCE's
    bypass switch takes only its words and numbers (switchForText).

    No call lets an exception out, and indexes, ids, buses and channels out
    of range are refused here when JUCE would not refuse them itself.

    Threads: [message], as hosts call an edit controller.
*/
class ControllerProxy final  : public RefCountedObject<Steinberg::Vst::IEditController,
                                                       Steinberg::Vst::IEditController2,
                                                       Steinberg::Vst::IMidiMapping,
                                                       PartUnitInfoAnswers,
                                                       Steinberg::Vst::IConnectionPoint,
                                                       Steinberg::Vst::ChannelContext::IInfoListener>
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
    Steinberg::tresult PLUGIN_API setKnobMode (Steinberg::Vst::KnobMode mode) override;
    Steinberg::tresult PLUGIN_API openHelp (Steinberg::TBool onlyCheck) override;
    Steinberg::tresult PLUGIN_API openAboutBox (Steinberg::TBool onlyCheck) override;

    Steinberg::tresult PLUGIN_API getMidiControllerAssignment (Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                               Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                               Steinberg::Vst::ParamID& id) override;

    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    Steinberg::tresult PLUGIN_API setChannelContextInfos (Steinberg::Vst::IAttributeList* list) override;

private:
    ControllerProxy (Steinberg::IPtr<Steinberg::FUnknown> juceObject,
                     Steinberg::IPtr<Steinberg::Vst::IEditController> juceController,
                     Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnitInfo);

    ~ControllerProxy() override = default;

    Steinberg::Vst::IUnitInfo& juceUnitInfo() override    { return *juceUnits; }

    /** The part tables once JUCE's controller knows the processor, else nullptr. */
    PartUnitInfo* partUnitsNow() override;

    /** The default of one of JUCE's parameters: what the host is told when
        JUCE's controller has no finite value for it. */
    Steinberg::Vst::ParamValue defaultValueOf (Steinberg::Vst::ParamID id);

    // Whether the parameter is JUCE's bypass switch.
    bool isBypass (Steinberg::Vst::ParamID id);

    Steinberg::IPtr<Steinberg::FUnknown> inner;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnits;
    Steinberg::IPtr<Steinberg::Vst::IEditController2> controller2;             // each of these
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> midiMapping;                 // is answered
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> connection;              // only when JUCE's
    Steinberg::IPtr<Steinberg::Vst::ChannelContext::IInfoListener> infoListener;   // object has it
    PartUnitInfo partUnits;
    std::array<Steinberg::Vst::ParamValue, Vst3Ids::numParts> programValues {};
};
