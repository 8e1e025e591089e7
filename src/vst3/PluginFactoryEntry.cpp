// The module's VST3 entry point. JUCE's wrapper is compiled with its own
// entry renamed to JuceGetPluginFactory (see the VST3 section of the
// top-level CMakeLists.txt); the host gets JUCE's factory inside ours.

#include "vst3/FactoryProxy.h"

extern "C" Steinberg::IPluginFactory* PLUGIN_API JuceGetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* juceFactory = JuceGetPluginFactory();

    if (juceFactory == nullptr)
        return nullptr;

    return new FactoryProxy (juceFactory);
}
