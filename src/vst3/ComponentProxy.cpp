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
    if (FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid)
         || FUnknownPrivate::iidEqual (queriedIid, IPluginBase::iid)
         || FUnknownPrivate::iidEqual (queriedIid, Vst::IComponent::iid))
    {
        addRef();
        *obj = static_cast<Vst::IComponent*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IAudioProcessor::iid))
    {
        addRef();
        *obj = static_cast<Vst::IAudioProcessor*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IUnitInfo::iid))
    {
        addRef();
        *obj = static_cast<Vst::IUnitInfo*> (this);
        return kResultOk;
    }

    // JUCE's connection point finds the controller through the object it is
    // given; handing out JUCE's own interfaces keeps that working.
    return inner->queryInterface (queriedIid, obj);
}

uint32 PLUGIN_API ComponentProxy::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API ComponentProxy::release()
{
    const auto remaining = --refCount;

    if (remaining == 0)
        delete this;

    return remaining;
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

//==============================================================================
int32 PLUGIN_API ComponentProxy::getUnitCount()                                          { return partUnits.getUnitCount(); }
tresult PLUGIN_API ComponentProxy::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info)    { return partUnits.getUnitInfo (unitIndex, info); }
int32 PLUGIN_API ComponentProxy::getProgramListCount()                                   { return partUnits.getProgramListCount(); }

tresult PLUGIN_API ComponentProxy::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    return partUnits.getProgramListInfo (listIndex, info);
}

tresult PLUGIN_API ComponentProxy::getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    return partUnits.getProgramName (listId, programIndex, name);
}

tresult PLUGIN_API ComponentProxy::getProgramInfo (Vst::ProgramListID listId, int32 programIndex,
                                                   Vst::CString attributeId, Vst::String128 attributeValue)
{
    return juceUnits->getProgramInfo (listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API ComponentProxy::hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex)
{
    return partUnits.hasProgramPitchNames (listId, programIndex);
}

tresult PLUGIN_API ComponentProxy::getProgramPitchName (Vst::ProgramListID listId, int32 programIndex,
                                                        int16 midiPitch, Vst::String128 name)
{
    return partUnits.getProgramPitchName (listId, programIndex, midiPitch, name);
}

Vst::UnitID PLUGIN_API ComponentProxy::getSelectedUnit()                  { return juceUnits->getSelectedUnit(); }
tresult PLUGIN_API ComponentProxy::selectUnit (Vst::UnitID unitId)        { return juceUnits->selectUnit (unitId); }

tresult PLUGIN_API ComponentProxy::getUnitByBus (Vst::MediaType type, Vst::BusDirection dir,
                                                 int32 busIndex, int32 channel, Vst::UnitID& unitId)
{
    return partUnits.getUnitByBus (type, dir, busIndex, channel, unitId);
}

tresult PLUGIN_API ComponentProxy::setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    return juceUnits->setUnitProgramData (listOrUnitId, programIndex, data);
}
