#pragma once

#include "vst3/Vst3Sdk.h"

#include <string>

//==============================================================================
/** The built VST3 bundle, loaded the way a host loads it on Linux: dlopen of
    Contents/x86_64-linux/Orvanta.so, ModuleEntry, GetPluginFactory.

    Loaded once per test process and never unloaded, because JUCE's message
    thread inside the module lives until the process ends.
*/
class Vst3Module
{
public:
    static Vst3Module& get();

    bool isLoaded() const noexcept                      { return getPluginFactory != nullptr; }
    const std::string& getError() const noexcept        { return error; }

    /** A factory from the module's entry point, with the reference the entry
        point hands out. */
    Steinberg::IPtr<Steinberg::IPluginFactory> newFactory() const;

    /** One factory the tests share. */
    Steinberg::IPluginFactory& factory() const          { return *sharedFactory; }

    /** The cid of the first class with this category, or all zeros. */
    std::string classIdOf (const char* category) const;

private:
    Vst3Module();

    using GetFactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*)();

    void* handle = nullptr;
    GetFactoryProc getPluginFactory = nullptr;
    Steinberg::IPtr<Steinberg::IPluginFactory> sharedFactory;
    std::string error;
};
