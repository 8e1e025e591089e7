#include "vst3/ParameterChangesWithoutMidi.h"

#include "vst3/ParameterMidiEventList.h"

using namespace Steinberg;

//==============================================================================
bool ParameterChangesWithoutMidi::select (Vst::IParameterChanges& hostChanges) noexcept
{
    host = &hostChanges;
    numSelected = 0;
    bool leftOut = false;
    const auto numQueues = hostChanges.getParameterCount();

    for (int32 q = 0; q < numQueues; ++q)
    {
        auto* queue = hostChanges.getParameterData (q);

        if (queue != nullptr && ParameterMidiEventList::isMidiParameter (queue->getParameterId()))
            leftOut = true;
        else if (numSelected < capacity)
            selected[(size_t) numSelected++] = q;
        else
            leftOut = true;
    }

    return leftOut;
}

//==============================================================================
int32 PLUGIN_API ParameterChangesWithoutMidi::getParameterCount()
{
    return numSelected;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChangesWithoutMidi::getParameterData (int32 index)
{
    if (host == nullptr || index < 0 || index >= numSelected)
        return nullptr;

    return host->getParameterData (selected[(size_t) index]);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChangesWithoutMidi::addParameterData (const Vst::ParamID&, int32& index)
{
    index = -1;
    return nullptr;
}

tresult PLUGIN_API ParameterChangesWithoutMidi::queryInterface (const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IParameterChanges::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
    {
        *obj = static_cast<Vst::IParameterChanges*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
