#include "vst3/ComponentProxy.h"

using namespace Steinberg;

//==============================================================================
Vst::IComponent* ComponentProxy::wrap (FUnknown* juceComponent)
{
    const IPtr<FUnknown> owned (juceComponent, false);
    const auto component = queryInterfaceOf<Vst::IComponent> (juceComponent);
    const auto processor = queryInterfaceOf<Vst::IAudioProcessor> (juceComponent);
    const auto units = queryInterfaceOf<Vst::IUnitInfo> (juceComponent);

    if (component == nullptr || processor == nullptr || units == nullptr)
        return nullptr;

    return new ComponentProxy (owned, component, processor, units);
}

ComponentProxy::ComponentProxy (IPtr<FUnknown> juceObject,
                                IPtr<Vst::IComponent> juceComponent,
                                IPtr<Vst::IAudioProcessor> juceProcessor,
                                IPtr<Vst::IUnitInfo> juceUnitInfo)
    : inner (std::move (juceObject)),
      component (std::move (juceComponent)),
      processor (std::move (juceProcessor)),
      juceUnits (std::move (juceUnitInfo)),
      partUnits (*juceUnits)
{
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::queryInterface (const TUID queriedIid, void** obj)
{
    if (isOneOf (queriedIid, FUnknown::iid, IPluginBase::iid, Vst::IComponent::iid))
        return answer (static_cast<Vst::IComponent*> (this), obj);

    if (isOneOf (queriedIid, Vst::IAudioProcessor::iid))
        return answer (static_cast<Vst::IAudioProcessor*> (this), obj);

    if (isOneOf (queriedIid, Vst::IUnitInfo::iid))
        return answer (static_cast<Vst::IUnitInfo*> (this), obj);

    // JUCE's connection point finds the controller through the object it is
    // given; handing out JUCE's own interfaces keeps that working.
    return inner->queryInterface (queriedIid, obj);
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::initialize (FUnknown* context)             { return component->initialize (context); }
tresult PLUGIN_API ComponentProxy::terminate()                                { return component->terminate(); }
tresult PLUGIN_API ComponentProxy::getControllerClassId (TUID classId)        { return component->getControllerClassId (classId); }
tresult PLUGIN_API ComponentProxy::setIoMode (Vst::IoMode mode)               { return component->setIoMode (mode); }
tresult PLUGIN_API ComponentProxy::setActive (TBool state)                    { return component->setActive (state); }
tresult PLUGIN_API ComponentProxy::setState (IBStream* state)                 { return component->setState (state); }
tresult PLUGIN_API ComponentProxy::getState (IBStream* state)                 { return component->getState (state); }

int32 PLUGIN_API ComponentProxy::getBusCount (Vst::MediaType type, Vst::BusDirection dir)
{
    return component->getBusCount (type, dir);
}

tresult PLUGIN_API ComponentProxy::getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus)
{
    return component->getBusInfo (type, dir, index, bus);
}

tresult PLUGIN_API ComponentProxy::getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    return component->getRoutingInfo (inInfo, outInfo);
}

tresult PLUGIN_API ComponentProxy::activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    return component->activateBus (type, dir, index, state);
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                       Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API ComponentProxy::getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr)
{
    return processor->getBusArrangement (dir, index, arr);
}

tresult PLUGIN_API ComponentProxy::canProcessSampleSize (int32 symbolicSampleSize)   { return processor->canProcessSampleSize (symbolicSampleSize); }
uint32 PLUGIN_API ComponentProxy::getLatencySamples()                                { return processor->getLatencySamples(); }
tresult PLUGIN_API ComponentProxy::setupProcessing (Vst::ProcessSetup& setup)        { return processor->setupProcessing (setup); }
tresult PLUGIN_API ComponentProxy::setProcessing (TBool state)                       { return processor->setProcessing (state); }
uint32 PLUGIN_API ComponentProxy::getTailSamples()                                   { return processor->getTailSamples(); }

tresult PLUGIN_API ComponentProxy::process (Vst::ProcessData& data)
{
    if (! programChanges.collect (data.inputParameterChanges, data.inputEvents))
        return processor->process (data);

    // JUCE reads the host's parameter changes and writes into the host's
    // buffers through the copied pointers; only the event input differs.
    auto withProgramChanges = data;
    withProgramChanges.inputEvents = &programChanges;
    return processor->process (withProgramChanges);
}
