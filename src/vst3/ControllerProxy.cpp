/*
 * Wraps JUCE's edit controller so that a host talks to this proxy alone. Each call is passed on to
 * JUCE's controller inside withoutThrowing, whose first argument is the result given in place of
 * an escaping exception. The proxy adds one program-change parameter per part after JUCE's
 * parameters. Their values live in programValues, set from a restored component state or by the
 * host, and JUCE's controller never sees them. States are read whole and checked by
 * ComponentStateCheck, then handed to JUCE as a CheckedStateStream over the checked copy. Values
 * that are not finite, and indexes, buses, channels and controller numbers out of range, are
 * stopped here.
 */
#include "vst3/ControllerProxy.h"

#include "plugin/HostParameters.h"
#include "vst3/CheckedStateStream.h"
#include "vst3/ComponentStateCheck.h"
#include "vst3/NoThrow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Steinberg;

//==============================================================================
Vst::IEditController* ControllerProxy::wrap (FUnknown* juceController)
{
    // Takes over the caller's reference without adding one, so when either interface is missing
    // the object is released as owned goes out of scope, and nullptr is returned.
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
      controller2 (queryInterfaceOf<Vst::IEditController2> (inner)),
      midiMapping (queryInterfaceOf<Vst::IMidiMapping> (inner)),
      connection (queryInterfaceOf<Vst::IConnectionPoint> (inner)),
      infoListener (queryInterfaceOf<Vst::ChannelContext::IInfoListener> (inner)),
      partUnits (*juceUnits)
{
}

Vst::ParameterInfo ControllerProxy::programParameterInfo (int part)
{
    // Room for "Program " and any int, so snprintf cannot cut a part number short.
    char title[24];
    std::snprintf (title, sizeof (title), "Program %d", part);

    Vst::ParameterInfo info {};
    // Parts count from 1, and ids and units from their bases: part 3 gets id
    // programChangeParamBase + 2 and unit partUnitBase + 2.
    info.id = Vst3Ids::programChangeParamBase + (Vst::ParamID) (part - 1);
    PartUnitInfo::copyName (info.title, title);
    // 127 steps give the 128 program numbers 0..127.
    info.stepCount = 127;
    info.defaultNormalizedValue = 0.0;
    info.unitId = Vst3Ids::partUnitBase + (part - 1);
    info.flags = Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsList | Vst::ParameterInfo::kIsProgramChange;
    return info;
}

//==============================================================================
tresult PLUGIN_API ControllerProxy::queryInterface (const TUID queriedIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    if (isOneOf (queriedIid, FUnknown::iid, IPluginBase::iid, Vst::IEditController::iid))
        return answer (static_cast<Vst::IEditController*> (this), obj);

    if (isOneOf (queriedIid, Vst::IUnitInfo::iid))
        return answer (static_cast<Vst::IUnitInfo*> (this), obj);

    // Each optional interface is offered only when JUCE's object has it, so a host obtains these
    // forwarding methods only when the matching pointer is set.
    if (controller2 != nullptr && isOneOf (queriedIid, Vst::IEditController2::iid))
        return answer (static_cast<Vst::IEditController2*> (this), obj);

    if (midiMapping != nullptr && isOneOf (queriedIid, Vst::IMidiMapping::iid))
        return answer (static_cast<Vst::IMidiMapping*> (this), obj);

    if (connection != nullptr && isOneOf (queriedIid, Vst::IConnectionPoint::iid))
        return answer (static_cast<Vst::IConnectionPoint*> (this), obj);

    if (infoListener != nullptr && isOneOf (queriedIid, Vst::ChannelContext::IInfoListener::iid))
        return answer (static_cast<Vst::ChannelContext::IInfoListener*> (this), obj);

    // JUCE's component finds JUCE's controller, and the controller the
    // processor they share, through the object it is connected to.
    if (isOneOf (queriedIid, Vst3Ids::controllerClassId, Vst3Ids::juceAudioProcessorIid))
        return inner->queryInterface (queriedIid, obj);

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API ControllerProxy::initialize (FUnknown* context)
{
    return withoutThrowing (kInternalError, [&] { return controller->initialize (context); });
}

tresult PLUGIN_API ControllerProxy::terminate()
{
    return withoutThrowing (kInternalError, [&] { return controller->terminate(); });
}

tresult PLUGIN_API ControllerProxy::setComponentState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        // The host's stream is copied whole first; a state that is unreadable, too large or
        // damaged gives kResultFalse, and JUCE's controller never sees it.
        const auto bytes = ComponentStateCheck::readWhole (state);

        if (! bytes.has_value())
            return kResultFalse;

        // Parsing the copy yields the restored parts; each program number is clamped to 0..127 and
        // scaled, so program 64 becomes 64/127, about 0.504.
        const auto restored = ComponentStateCheck::readComponentState (*bytes);

        if (! restored.has_value())
            return kResultFalse;

        // The program parameters show the restored parts' programs, which
        // the host reads back once this returns.
        for (size_t part = 0; part < programValues.size(); ++part)
            programValues[part] = juce::jlimit (0, 127, restored->parts[part].program) / 127.0;

        // JUCE's controller takes the values from the processor, which the
        // component has just restored, and then answers as the SDK's base
        // class does: not implemented. The restore has been done.
        CheckedStateStream checked (*bytes);
        // JUCE reads from the checked copy, not from the host's stream, so it sees exactly the
        // bytes that passed the check.
        const auto result = controller->setComponentState (&checked);
        return result == kNotImplemented ? kResultOk : result;
    });
}

tresult PLUGIN_API ControllerProxy::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        const auto bytes = ComponentStateCheck::readWhole (state);

        // Only an empty controller state is accepted, and JUCE's controller is then given an empty
        // stream of its own in place of the host's.
        if (! bytes.has_value() || bytes->getSize() > 0)
            return kResultFalse;

        const juce::MemoryBlock empty;
        CheckedStateStream checked (empty);
        return controller->setState (&checked);
    });
}

tresult PLUGIN_API ControllerProxy::getState (IBStream* state)
{
    return withoutThrowing (kInternalError, [&] { return controller->getState (state); });
}

tresult PLUGIN_API ControllerProxy::setComponentHandler (Vst::IComponentHandler* handler)
{
    return withoutThrowing (kInternalError, [&] { return controller->setComponentHandler (handler); });
}

IPlugView* PLUGIN_API ControllerProxy::createView (FIDString name)
{
    // A null view name is refused before JUCE sees it; an exception also gives no view.
    if (name == nullptr)
        return nullptr;

    return withoutThrowing ((IPlugView*) nullptr, [&] { return controller->createView (name); });
}

//==============================================================================
// The program parameters behave as plain VST3 parameters: the plain value is
// the normalised one, and text shows it with four decimals.
int32 PLUGIN_API ControllerProxy::getParameterCount()
{
    // The program parameters follow JUCE's, so the total is JUCE's count plus numParts; an
    // exception reports no parameters.
    return withoutThrowing ((int32) 0, [&] { return controller->getParameterCount() + Vst3Ids::numParts; });
}

tresult PLUGIN_API ControllerProxy::getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info)
{
    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        // JUCE's count is asked for on every call, so the split between JUCE's parameters and the
        // program parameters follows it.
        const auto juceCount = controller->getParameterCount();

        // The SDK's parameter list throws for an index it does not hold.
        if (paramIndex < 0 || paramIndex >= juceCount + Vst3Ids::numParts)
            return kResultFalse;

        if (paramIndex < juceCount)
            return controller->getParameterInfo (paramIndex, info);

        // Indexes past JUCE's parameters map to parts from 1: with 200 JUCE parameters, index 200
        // is part 1 and index 203 is part 4.
        info = programParameterInfo (paramIndex - juceCount + 1);
        return kResultTrue;
    });
}

tresult PLUGIN_API ControllerProxy::getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;

    // A value that is not finite is no value of any parameter: no text.
    if (! std::isfinite (valueNormalized))
    {
        // The text is emptied so that the host reads no leftover characters.
        string[0] = 0;
        return kResultFalse;
    }

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        // A negative part means the id is no program parameter, and it goes to JUCE unchanged;
        // otherwise it is the index into programValues.
        if (Vst3Ids::partOfProgramParam (id) < 0)
            return controller->getParamStringByValue (id, valueNormalized, string);

        // A value beyond the range stands for its end, as for every other
        // parameter.
        char text[64];
        // For example, 0.5 shows as "0.5000" and 1.7 as "1.0000".
        std::snprintf (text, sizeof (text), "%.4f", juce::jlimit (0.0, 1.0, valueNormalized));
        PartUnitInfo::copyName (string, text);
        return kResultTrue;
    });
}

tresult PLUGIN_API ControllerProxy::getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized)
{
    if (string == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        Vst::ParamValue value = 0.0;

        if (Vst3Ids::partOfProgramParam (id) < 0)
        {
            // JUCE's own switch reads any text; the processor's parameters
            // read text that names no value as NaN, refused below.
            if (isBypass (id) && ! switchForText (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) string))).has_value())
                return kResultFalse;

            // JUCE's value is not passed straight on: it is checked and clamped below as well.
            if (const auto result = controller->getParamValueByString (id, string, value); result != kResultOk)
                return result;
        }
        else
        {
            std::string text;

            // The UTF-16 text is cut to 127 characters, and anything outside ASCII becomes '?',
            // which strtod cannot read as part of a number.
            for (auto* c = string; *c != 0 && text.size() < 127; ++c)
                text += *c < 128 ? (char) *c : '?';

            char* end = nullptr;
            // Only the start must read as a number: "0.25" gives 0.25, "0.3x" gives 0.3, and text
            // with no number at its start gives kResultFalse.
            value = std::strtod (text.c_str(), &end);

            if (end == text.c_str())
                return kResultFalse;
        }

        // Text that reads as no number, or as an infinite one, names no
        // value; any other is a value of the parameter's range.
        if (! std::isfinite (value))
            return kResultFalse;

        // For example, "2" reads as 2 and is stored as 1.0, while "inf" reads as infinity and has
        // already been refused.
        valueNormalized = juce::jlimit (0.0, 1.0, value);
        return kResultTrue;
    });
}

Vst::ParamValue PLUGIN_API ControllerProxy::normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    // A value that is not finite converts as the parameter's own value does.
    if (! std::isfinite (valueNormalized))
        valueNormalized = getParamNormalized (id);

    // A program parameter's plain value equals its normalised one, so no conversion is done.
    if (Vst3Ids::partOfProgramParam (id) >= 0)
        return valueNormalized;

    // If JUCE throws, the normalised value, after any replacement, is returned as the plain one.
    return withoutThrowing (valueNormalized, [&] { return controller->normalizedParamToPlain (id, valueNormalized); });
}

Vst::ParamValue PLUGIN_API ControllerProxy::plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue)
{
    // A value that is not finite converts to the parameter's current normalised value.
    if (! std::isfinite (plainValue))
        return getParamNormalized (id);

    if (Vst3Ids::partOfProgramParam (id) >= 0)
        return plainValue;

    return withoutThrowing (plainValue, [&] { return controller->plainParamToNormalized (id, plainValue); });
}

Vst::ParamValue PLUGIN_API ControllerProxy::getParamNormalized (Vst::ParamID id)
{
    const auto part = Vst3Ids::partOfProgramParam (id);

    // A program parameter's value is the proxy's own, set by setParamNormalized or by a component
    // state.
    if (part >= 0)
        return programValues[(size_t) part];

    // An exception from JUCE gives 0.0, and a value that is not finite gives the parameter's
    // default, so the host never sees NaN or infinity here.
    return withoutThrowing (0.0, [&]
    {
        const auto value = controller->getParamNormalized (id);
        return std::isfinite (value) ? value : defaultValueOf (id);
    });
}

tresult PLUGIN_API ControllerProxy::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    // JUCE's controller would keep it and hand it to the processor's
    // parameter, whose range reads it as its lowest value.
    if (! std::isfinite (value))
        return kResultFalse;

    const auto part = Vst3Ids::partOfProgramParam (id);

    if (part < 0)
        return withoutThrowing (kInternalError, [&] { return controller->setParamNormalized (id, value); });

    // The value is stored clamped: 1.5 becomes 1.0 and -0.2 becomes 0.0, and kResultTrue is
    // returned either way.
    programValues[(size_t) part] = juce::jlimit (0.0, 1.0, value);
    return kResultTrue;
}

bool ControllerProxy::isBypass (Vst::ParamID id)
{
    Vst::ParameterInfo info {};

    // Scans all of JUCE's parameters on every call; an id JUCE does not list, such as a program
    // parameter's, is not the bypass.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo (i, info) == kResultOk && info.id == id)
            return (info.flags & Vst::ParameterInfo::kIsBypass) != 0;

    return false;
}

Vst::ParamValue ControllerProxy::defaultValueOf (Vst::ParamID id)
{
    Vst::ParameterInfo info {};

    // The same linear scan; an id that is not found gets 0.0.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo (i, info) == kResultOk && info.id == id)
            return info.defaultNormalizedValue;

    return 0.0;
}

//==============================================================================
tresult PLUGIN_API ControllerProxy::setKnobMode (Vst::KnobMode mode)
{
    // Reached only through IEditController2, which queryInterface offers only when controller2 is
    // set; the same holds for openHelp and openAboutBox.
    return withoutThrowing (kInternalError, [&] { return controller2->setKnobMode (mode); });
}

tresult PLUGIN_API ControllerProxy::openHelp (TBool onlyCheck)
{
    return withoutThrowing (kInternalError, [&] { return controller2->openHelp (onlyCheck); });
}

tresult PLUGIN_API ControllerProxy::openAboutBox (TBool onlyCheck)
{
    return withoutThrowing (kInternalError, [&] { return controller2->openAboutBox (onlyCheck); });
}

tresult PLUGIN_API ControllerProxy::getMidiControllerAssignment (int32 busIndex, int16 channel,
                                                                 Vst::CtrlNumber midiControllerNumber, Vst::ParamID& id)
{
    // JUCE looks the pair up in its table without checking either.
    if (busIndex != 0 || channel < 0 || channel >= Vst3Ids::numParts
         || midiControllerNumber < 0 || midiControllerNumber >= Vst3Ids::controllersPerChannel)
        return kResultFalse;

    return withoutThrowing (kInternalError, [&] { return midiMapping->getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id); });
}

tresult PLUGIN_API ControllerProxy::connect (Vst::IConnectionPoint* other)
{
    // A null partner is refused before JUCE is asked to connect to it.
    if (other == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return connection->connect (other); });
}

tresult PLUGIN_API ControllerProxy::disconnect (Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return connection->disconnect (other); });
}

tresult PLUGIN_API ControllerProxy::notify (Vst::IMessage* message)
{
    if (message == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return connection->notify (message); });
}

tresult PLUGIN_API ControllerProxy::setChannelContextInfos (Vst::IAttributeList* list)
{
    if (list == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return infoListener->setChannelContextInfos (list); });
}

//==============================================================================
PartUnitInfo* ControllerProxy::partUnitsNow()
{
    void* processorUnits = nullptr;

    // Asked afresh on every call: JUCE's controller hands out the shared object only once it is
    // connected to the component, so the part tables take over as soon as that happens.
    if (inner->queryInterface (Vst3Ids::juceAudioProcessorIid, &processorUnits) != kResultOk || processorUnits == nullptr)
        return nullptr;

    // JUCE's unit-information object derives from IUnitInfo alone, so the
    // pointer is its FUnknown.
    static_cast<FUnknown*> (processorUnits)->release();
    // Only the success of the query matters, which is why the reference it added is dropped at
    // once; the proxy's own tables give the answers.
    return &partUnits;
}
