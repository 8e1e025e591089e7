#include "vst3/ControllerProxy.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Steinberg;

//==============================================================================
Vst::IEditController* ControllerProxy::wrap (FUnknown* juceController)
{
    const IPtr<FUnknown> owned (juceController, false);
    const auto controller = queryInterfaceOf<Vst::IEditController> (juceController);
    const auto units = queryInterfaceOf<Vst::IUnitInfo> (juceController);

    if (controller == nullptr || units == nullptr)
        return nullptr;

    return new ControllerProxy (owned, controller, units);
}

ControllerProxy::ControllerProxy (IPtr<FUnknown> juceObject,
                                  IPtr<Vst::IEditController> juceController,
                                  IPtr<Vst::IUnitInfo> juceUnitInfo)
    : inner (std::move (juceObject)),
      controller (std::move (juceController)),
      juceUnits (std::move (juceUnitInfo)),
      partUnits (*juceUnits)
{
}

Vst::ParameterInfo ControllerProxy::programParameterInfo (int part)
{
    char title[16];
    std::snprintf (title, sizeof (title), "Program %d", part);

    Vst::ParameterInfo info {};
    info.id = Vst3Ids::programChangeParamBase + (Vst::ParamID) (part - 1);
    PartUnitInfo::copyName (info.title, title);
    info.stepCount = 127;
    info.defaultNormalizedValue = 0.0;
    info.unitId = Vst3Ids::partUnitBase + (part - 1);
    info.flags = Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsList | Vst::ParameterInfo::kIsProgramChange;
    return info;
}

//==============================================================================
tresult PLUGIN_API ControllerProxy::queryInterface (const TUID queriedIid, void** obj)
{
    if (isOneOf (queriedIid, FUnknown::iid, IPluginBase::iid, Vst::IEditController::iid))
        return answer (static_cast<Vst::IEditController*> (this), obj);

    if (isOneOf (queriedIid, Vst::IUnitInfo::iid))
        return answer (static_cast<Vst::IUnitInfo*> (this), obj);

    // The component finds JUCE's controller through the object it is
    // connected to; handing out JUCE's own interfaces keeps that working.
    return inner->queryInterface (queriedIid, obj);
}

//==============================================================================
tresult PLUGIN_API ControllerProxy::initialize (FUnknown* context)                      { return controller->initialize (context); }
tresult PLUGIN_API ControllerProxy::terminate()                                         { return controller->terminate(); }
tresult PLUGIN_API ControllerProxy::setComponentState (IBStream* state)                 { return controller->setComponentState (state); }
tresult PLUGIN_API ControllerProxy::setState (IBStream* state)                          { return controller->setState (state); }
tresult PLUGIN_API ControllerProxy::getState (IBStream* state)                          { return controller->getState (state); }
tresult PLUGIN_API ControllerProxy::setComponentHandler (Vst::IComponentHandler* h)     { return controller->setComponentHandler (h); }
IPlugView* PLUGIN_API ControllerProxy::createView (FIDString name)                      { return controller->createView (name); }

//==============================================================================
// The program parameters behave as plain VST3 parameters: the plain value is
// the normalised one, and text shows it with four decimals.
int32 PLUGIN_API ControllerProxy::getParameterCount()
{
    return controller->getParameterCount() + Vst3Ids::numParts;
}

tresult PLUGIN_API ControllerProxy::getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info)
{
    const auto juceCount = controller->getParameterCount();

    if (paramIndex < juceCount)
        return controller->getParameterInfo (paramIndex, info);

    const auto part = paramIndex - juceCount;

    if (part >= Vst3Ids::numParts)
        return kResultFalse;

    info = programParameterInfo (part + 1);
    return kResultTrue;
}

tresult PLUGIN_API ControllerProxy::getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string)
{
    if (Vst3Ids::partOfProgramParam (id) < 0)
        return controller->getParamStringByValue (id, valueNormalized, string);

    char text[64];
    std::snprintf (text, sizeof (text), "%.4f", valueNormalized);
    PartUnitInfo::copyName (string, text);
    return kResultTrue;
}

tresult PLUGIN_API ControllerProxy::getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized)
{
    if (Vst3Ids::partOfProgramParam (id) < 0)
        return controller->getParamValueByString (id, string, valueNormalized);

    std::string text;

    for (auto* c = string; c != nullptr && *c != 0 && text.size() < 127; ++c)
        text += *c < 128 ? (char) *c : '?';

    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);

    if (end == text.c_str())
        return kResultFalse;

    valueNormalized = value;
    return kResultTrue;
}

Vst::ParamValue PLUGIN_API ControllerProxy::normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    return Vst3Ids::partOfProgramParam (id) < 0 ? controller->normalizedParamToPlain (id, valueNormalized) : valueNormalized;
}

Vst::ParamValue PLUGIN_API ControllerProxy::plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue)
{
    return Vst3Ids::partOfProgramParam (id) < 0 ? controller->plainParamToNormalized (id, plainValue) : plainValue;
}

Vst::ParamValue PLUGIN_API ControllerProxy::getParamNormalized (Vst::ParamID id)
{
    const auto part = Vst3Ids::partOfProgramParam (id);
    return part < 0 ? controller->getParamNormalized (id) : programValues[(size_t) part];
}

tresult PLUGIN_API ControllerProxy::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    const auto part = Vst3Ids::partOfProgramParam (id);

    if (part < 0)
        return controller->setParamNormalized (id, value);

    programValues[(size_t) part] = value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
    return kResultTrue;
}

//==============================================================================
PartUnitInfo* ControllerProxy::partUnitsNow()
{
    void* processorUnits = nullptr;

    if (inner->queryInterface (Vst3Ids::juceAudioProcessorIid, &processorUnits) != kResultOk || processorUnits == nullptr)
        return nullptr;

    // JUCE's unit-information object derives from IUnitInfo alone, so the
    // pointer is its FUnknown.
    static_cast<FUnknown*> (processorUnits)->release();
    return &partUnits;
}
