#pragma once

#include "vst3/PartUnitInfoAnswers.h"
#include "vst3/ProgramChangeEventList.h"
#include "vst3/RefCountedObject.h"

//==============================================================================
/** The audio component a host holds: JUCE's component, plus the part units
    and the program changes of the part program parameters.

    IComponent and IAudioProcessor calls go to JUCE's component unchanged,
    except that process() first turns the points of the program parameters
    into program changes (ProgramChangeEventList). IUnitInfo answers with the
    part tables around JUCE's own unit information. Every other interface
    (IConnectionPoint, IProcessContextRequirements, JUCE's private ones) is
    JUCE's object itself, so that JUCE's component and controller still find
    each other when the host connects them.

    Threads: as the host calls; process() is [audio] and never allocates.
*/
class ComponentProxy final  : public RefCountedObject<Steinberg::Vst::IComponent,
                                                      Steinberg::Vst::IAudioProcessor,
                                                      PartUnitInfoAnswers>
{
public:
    /** A new proxy (holding one reference) around JUCE's component, whose
        reference it takes over; nullptr when the object lacks one of the
        interfaces wrapped here. */
    static Steinberg::Vst::IComponent* wrap (Steinberg::FUnknown* juceComponent);

    //==============================================================================
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;

    //==============================================================================
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    //==============================================================================
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

private:
    ComponentProxy (Steinberg::IPtr<Steinberg::FUnknown> juceObject,
                    Steinberg::IPtr<Steinberg::Vst::IComponent> juceComponent,
                    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> juceProcessor,
                    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnitInfo);
    ~ComponentProxy() override = default;

    // The component always answers with the part tables.
    Steinberg::Vst::IUnitInfo& juceUnitInfo() override    { return *juceUnits; }
    PartUnitInfo* partUnitsNow() override                 { return &partUnits; }

    Steinberg::IPtr<Steinberg::FUnknown> inner;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnits;
    PartUnitInfo partUnits;
    ProgramChangeEventList programChanges;
};
