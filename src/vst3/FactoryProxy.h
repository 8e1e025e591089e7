#pragma once

#include "vst3/RefCountedObject.h"

//==============================================================================
/** The plug-in factory a host gets: JUCE's factory, whose class information
    it hands on unchanged, but whose audio component and edit controller it
    wraps in a ComponentProxy and a ControllerProxy.

    The classes are told apart by their VST3 category, so the proxies follow
    whatever class ids JUCE registers. Class indexes out of range and missing
    arguments are refused here, as JUCE's factory does not check them, and
    nothing thrown inside crosses the interface.

    Threads: [message], as hosts call a factory.
*/
class FactoryProxy final  : public RefCountedObject<Steinberg::IPluginFactory3>
{
public:
    /** Takes over one reference to JUCE's factory; starts with one reference
        of its own. */
    explicit FactoryProxy (Steinberg::IPluginFactory* juceFactory);

    //==============================================================================
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;

    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString requestedIid, void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    ~FactoryProxy() override = default;

    enum class ClassKind { component, controller, other };
    ClassKind kindOf (Steinberg::FIDString cid);
    bool isClassIndex (Steinberg::int32 index);
    Steinberg::tresult createProxy (Steinberg::FIDString cid, Steinberg::FIDString requestedIid, void** obj);

    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
    Steinberg::IPtr<Steinberg::IPluginFactory2> factory2;
    Steinberg::IPtr<Steinberg::IPluginFactory3> factory3;
};
