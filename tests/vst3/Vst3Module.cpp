/*
 * Loads the bundle's Linux shared library once and keeps it for the process: dlopen, then
 * ModuleEntry if the library exports it, then GetPluginFactory. Each failure stops setup and
 * records a message in error, and isLoaded reports whether the factory entry point was found.
 */
#include "Vst3Module.h"

#include "support/RenderHostRunner.h"

#include <cstring>
#include <dlfcn.h>

Vst3Module& Vst3Module::get()
{
    // A function-local static, constructed on the first call and never destroyed before exit.
    static Vst3Module module;
    return module;
}

Vst3Module::Vst3Module()
{
    const auto library = RenderHostRunner::vst3Bundle().getChildFile ("Contents/x86_64-linux/Orvanta.so");
    // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here and not in
    // mid-test.
    handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }

    using EntryProc = bool (*) (void*);

    // ModuleEntry is optional: when the symbol is absent, loading goes straight on to the factory.
    if (auto* moduleEntry = reinterpret_cast<EntryProc> (dlsym (handle, "ModuleEntry")))
    {
        if (! moduleEntry (handle))
        {
            error = "ModuleEntry failed";
            return;
        }
    }

    getPluginFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));

    if (getPluginFactory == nullptr)
    {
        error = "no GetPluginFactory";
        return;
    }

    sharedFactory = newFactory();
}

Steinberg::IPtr<Steinberg::IPluginFactory> Vst3Module::newFactory() const
{
    // false makes the IPtr adopt the reference the entry point returns instead of adding one of
    // its own.
    return Steinberg::IPtr<Steinberg::IPluginFactory> (getPluginFactory != nullptr ? getPluginFactory() : nullptr, false);
}

std::string Vst3Module::classIdOf (const char* category) const
{
    // Requires isLoaded, because it reads through sharedFactory.
    for (Steinberg::int32 i = 0; i < sharedFactory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info {};

        if (sharedFactory->getClassInfo (i, &info) == Steinberg::kResultOk
             && std::strncmp (info.category, category, Steinberg::PClassInfo::kCategorySize) == 0)
            return std::string (info.cid, sizeof (Steinberg::TUID));
    }

    return std::string (sizeof (Steinberg::TUID), '\0');
}
