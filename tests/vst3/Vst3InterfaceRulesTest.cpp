/*
 * Tests two rules hosts rely on for every VST3 object. The first is identity: asking any interface
 * for any other gives the same pointer as asking the object, and all lead to one FUnknown. The
 * second is that out-of-range or null arguments are refused with kResultFalse or kInvalidArgument
 * rather than a crash or another code. expectOneIdentity checks every ordered pair of the listed
 * interfaces on the component and controller. The second test runs a table of calls that write
 * into shared local structs, each under its own trace label.
 */
#include "Vst3Instance.h"
#include "Vst3Module.h"

#include "vst3/Vst3Ids.h"

#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What hosts rely on of any VST3 object: every interface leads back to the
// same object, and no argument makes a call throw or read out of range.
using namespace Steinberg;

namespace
{
    // Pairs a printable name with a reference to the SDK's interface id, so failures name the
    // interface being checked.
    struct Iid
    {
        const char* name;
        const TUID& iid;
    };

    // Gives back a bare pointer used only for comparison. The reference queryInterface added is
    // released at once, so the pointer stays valid only while something else keeps the object
    // alive, here the Vst3Instance. It returns null when the interface is not offered.
    FUnknown* query (FUnknown* object, const TUID& iid)
    {
        void* result = nullptr;

        if (object->queryInterface (iid, &result) != kResultOk)
            return nullptr;

        auto* unknown = static_cast<FUnknown*> (result);
        unknown->release();
        return unknown;
    }

    /** Every interface of the list got from every other one is the one got
        from the object itself, and all share one FUnknown. */
    void expectOneIdentity (FUnknown* object, const std::vector<Iid>& iids)
    {
        // Every path must end at this FUnknown pointer from the object itself.
        const auto identity = query (object, FUnknown::iid);
        ASSERT_NE (identity, nullptr);

        for (const auto& from : iids)
        {
            // Each interface taken from the object becomes a start point. Every listed interface
            // queried from it must equal the one queried from the object, so the component's six
            // entries give 36 pair checks plus six FUnknown checks.
            auto* start = query (object, from.iid);
            // ASSERT inside a void helper returns from the helper only, so the remaining
            // interfaces of that list go unchecked.
            ASSERT_NE (start, nullptr) << from.name;

            for (const auto& to : iids)
                EXPECT_EQ (query (start, to.iid), query (object, to.iid)) << to.name << " from " << from.name;

            EXPECT_EQ (query (start, FUnknown::iid), identity) << "FUnknown from " << from.name;
        }
    }
}

//==============================================================================
TEST (Vst3InterfaceRules, EveryInterfaceOfAProxyLeadsBackToIt)
{
    Vst3Instance instance;
    ASSERT_TRUE (instance.component != nullptr && instance.controller != nullptr);

    expectOneIdentity (instance.component, { { "IPluginBase", IPluginBase::iid },
                                             { "IComponent", Vst::IComponent::iid },
                                             { "IAudioProcessor", Vst::IAudioProcessor::iid },
                                             { "IUnitInfo", Vst::IUnitInfo::iid },
                                             { "IConnectionPoint", Vst::IConnectionPoint::iid },
                                             { "IProcessContextRequirements", Vst::IProcessContextRequirements::iid } });

    expectOneIdentity (instance.controller, { { "IPluginBase", IPluginBase::iid },
                                              { "IEditController", Vst::IEditController::iid },
                                              { "IEditController2", Vst::IEditController2::iid },
                                              { "IMidiMapping", Vst::IMidiMapping::iid },
                                              { "IUnitInfo", Vst::IUnitInfo::iid },
                                              { "IConnectionPoint", Vst::IConnectionPoint::iid },
                                              { "IInfoListener", Vst::ChannelContext::IInfoListener::iid } });

    // What the host then gets through a connection point is the proxy's.
    auto componentPoint = queryInterfaceOf<Vst::IConnectionPoint> (instance.component);
    // A unit interface reached through the component's connection point must answer for the same
    // object, here reporting 17 units.
    auto unitsThroughPoint = queryInterfaceOf<Vst::IUnitInfo> (componentPoint);
    ASSERT_TRUE (unitsThroughPoint != nullptr);
    EXPECT_EQ (unitsThroughPoint->getUnitCount(), 17);

    auto controllerPoint = queryInterfaceOf<Vst::IConnectionPoint> (instance.controller);
    auto controllerThroughPoint = queryInterfaceOf<Vst::IEditController> (controllerPoint);
    ASSERT_TRUE (controllerThroughPoint != nullptr);
    // The controller reached through its connection point must see the same parameter list as the
    // controller itself.
    EXPECT_EQ (controllerThroughPoint->getParameterCount(), instance.controller->getParameterCount());

    Vst::ParameterInfo last {};
    EXPECT_EQ (controllerThroughPoint->getParameterInfo (instance.controller->getParameterCount() - 1, last), kResultOk);
    // The last parameter, at index count - 1, must carry the id programChangeParamBase + 15.
    EXPECT_EQ (last.id, Vst3Ids::programChangeParamBase + 15);
}

TEST (Vst3InterfaceRules, ArgumentsOutOfRangeAreRefused)
{
    Vst3Instance instance;
    ASSERT_TRUE (instance.component != nullptr && instance.controller != nullptr);

    // Plain references are fine here because the instance holds these objects for the whole test.
    auto& component = *instance.component;
    auto& processor = *instance.processor;
    auto& controller = *instance.controller;
    auto componentUnits = queryInterfaceOf<Vst::IUnitInfo> (instance.component);
    auto controllerUnits = queryInterfaceOf<Vst::IUnitInfo> (instance.controller);
    auto mapping = queryInterfaceOf<Vst::IMidiMapping> (instance.controller);
    ASSERT_TRUE (componentUnits != nullptr && controllerUnits != nullptr && mapping != nullptr);

    auto& factory = Vst3Module::get().factory();
    auto factory3 = queryInterfaceOf<IPluginFactory3> (&factory);
    ASSERT_TRUE (factory3 != nullptr);
    // A valid component class means each createInstance case below fails only because of its one
    // missing argument.
    const auto componentClass = Vst3Module::get().classIdOf (kVstAudioEffectClass);
    PClassInfo classInfo {};
    PClassInfo2 classInfo2 {};
    PClassInfoW classInfoW {};
    void* created = nullptr;

    // numParameters gives the one-past-the-end index for getParameterInfo.
    const auto numParameters = controller.getParameterCount();
    Vst::ParameterInfo parameter {};
    Vst::BusInfo bus {};
    Vst::UnitInfo unit {};
    Vst::ProgramListInfo list {};
    Vst::SpeakerArrangement arrangement = 0;
    Vst::String128 name {};
    Vst::ParamID id = 0;

    // Each lambda captures by reference and writes into the shared structs above, so one set of
    // outputs serves every case.
    struct Case { const char* what; std::function<tresult()> call; };
    const Case cases[] =
    {
        { "factory getClassInfo (-1)",                [&] { return factory.getClassInfo (-1, &classInfo); } },
        { "factory getClassInfo (2)",                 [&] { return factory.getClassInfo (2, &classInfo); } },
        { "factory getClassInfo2 (-1)",               [&] { return factory3->getClassInfo2 (-1, &classInfo2); } },
        { "factory getClassInfoUnicode (2)",          [&] { return factory3->getClassInfoUnicode (2, &classInfoW); } },
        { "factory getClassInfoUnicode (-7)",         [&] { return factory3->getClassInfoUnicode (-7, &classInfoW); } },
        { "factory createInstance without a class",   [&] { return factory.createInstance (nullptr, Vst::IComponent::iid, &created); } },
        { "factory createInstance without an iid",    [&] { return factory.createInstance (componentClass.data(), nullptr, &created); } },
        { "factory createInstance without a result",  [&] { return factory.createInstance (componentClass.data(), Vst::IComponent::iid, nullptr); } },
        { "getParameterInfo (-1)",                    [&] { return controller.getParameterInfo (-1, parameter); } },
        { "getParameterInfo (count)",                 [&] { return controller.getParameterInfo (numParameters, parameter); } },
        { "getParameterInfo (most negative)",         [&] { return controller.getParameterInfo (INT32_MIN, parameter); } },
        { "getParamStringByValue without a field",    [&] { return controller.getParamStringByValue (0, 0.5, nullptr); } },
        { "getParamValueByString without a text",     [&] { Vst::ParamValue v; return controller.getParamValueByString (0, nullptr, v); } },
        { "setParamNormalized of an unknown id",      [&] { return controller.setParamNormalized (0x7FFFFFF0, 0.5); } },
        { "getMidiControllerAssignment, channel 16",  [&] { return mapping->getMidiControllerAssignment (0, 16, 7, id); } },
        { "getMidiControllerAssignment, channel -1",  [&] { return mapping->getMidiControllerAssignment (0, -1, 7, id); } },
        { "getMidiControllerAssignment, cc 130",      [&] { return mapping->getMidiControllerAssignment (0, 0, 130, id); } },
        { "getMidiControllerAssignment, cc -1",       [&] { return mapping->getMidiControllerAssignment (0, 0, -1, id); } },
        { "getMidiControllerAssignment, bus 1",       [&] { return mapping->getMidiControllerAssignment (1, 0, 7, id); } },
        { "getBusInfo, output 4",                     [&] { return component.getBusInfo (Vst::kAudio, Vst::kOutput, 4, bus); } },
        { "getBusInfo, output -1",                    [&] { return component.getBusInfo (Vst::kAudio, Vst::kOutput, -1, bus); } },
        { "getBusInfo, event input 1",                [&] { return component.getBusInfo (Vst::kEvent, Vst::kInput, 1, bus); } },
        { "getBusInfo, media type 7",                 [&] { return component.getBusInfo (7, Vst::kOutput, 0, bus); } },
        { "activateBus, output 9",                    [&] { return component.activateBus (Vst::kAudio, Vst::kOutput, 9, true); } },
        { "activateBus, event input -1",              [&] { return component.activateBus (Vst::kEvent, Vst::kInput, -1, true); } },
        { "getBusArrangement, output 4",              [&] { return processor.getBusArrangement (Vst::kOutput, 4, arrangement); } },
        { "getBusArrangement, output -1",             [&] { return processor.getBusArrangement (Vst::kOutput, -1, arrangement); } },
        { "setBusArrangements, 3 outputs, none given",[&] { return processor.setBusArrangements (nullptr, 0, nullptr, 3); } },
        { "setBusArrangements, -1 inputs",            [&] { return processor.setBusArrangements (nullptr, -1, &arrangement, 1); } },
        { "setBusArrangements, 9 outputs",            [&] { Vst::SpeakerArrangement nine[9] {}; return processor.setBusArrangements (nullptr, 0, nine, 9); } },
        { "component getUnitInfo (-1)",               [&] { return componentUnits->getUnitInfo (-1, unit); } },
        { "component getUnitInfo (17)",               [&] { return componentUnits->getUnitInfo (17, unit); } },
        { "component getProgramListInfo (-1)",        [&] { return componentUnits->getProgramListInfo (-1, list); } },
        { "component getProgramName (prst, -1)",      [&] { return componentUnits->getProgramName (Vst3Ids::programParamID, -1, name); } },
        { "component getProgramName without a field", [&] { return componentUnits->getProgramName (Vst3Ids::gm2SoundsListId, 0, nullptr); } },
        { "controller getUnitInfo (-1)",              [&] { return controllerUnits->getUnitInfo (-1, unit); } },
        { "controller getProgramListInfo (3)",        [&] { return controllerUnits->getProgramListInfo (3, list); } },
        { "controller getProgramName (unknown list)", [&] { return controllerUnits->getProgramName (0x12345678, 0, name); } },
        { "controller setComponentState (nullptr)",   [&] { return controller.setComponentState (nullptr); } },
        { "component setState (nullptr)",             [&] { return component.setState (nullptr); } },
        { "component connect (nullptr)",              [&] { return queryInterfaceOf<Vst::IConnectionPoint> (instance.component)->connect (nullptr); } },
        { "controller notify (nullptr)",              [&] { return queryInterfaceOf<Vst::IConnectionPoint> (instance.controller)->notify (nullptr); } },
    };

    // SCOPED_TRACE tags every failure with the case label. Only the two refusal codes pass:
    // kResultOk or any other error fails, and a crash ends the whole test binary.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = c.call();
        EXPECT_TRUE (result == kResultFalse || result == kInvalidArgument) << "answered " << result;
    }

    // A null view type must yield no view at all, not an error code.
    EXPECT_EQ (controller.createView (nullptr), nullptr);
}
