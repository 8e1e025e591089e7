/*
 * Loads the FluidSynth shared library once per process and binds each function listed in
 * ORVANTA_FLUIDSYNTH_FUNCTIONS, by name, into one table of pointers. get() and loadError() both
 * read the one LoadedLibrary that library() builds on its first call. After that call the outcome,
 * loaded or failed, is fixed.
 */
#include "FluidSynthApi.h"

#include "platform/ProductFolder.h"
#include "platform/SharedLibrary.h"

namespace
{
    struct LoadedLibrary
    {
        FluidSynthApi api;
        juce::String error;
        bool loaded = false;
    };

    LoadedLibrary loadLibrary()
    {
        LoadedLibrary result;

        // A library shipped in the product folder wins over the system's, so
        // an installation can carry the build it was tested with.
        const auto bundled = productDataFolder().getChildFile (FluidSynthApi::libraryFileName);
        const auto path = bundled.existsAsFile() ? bundled.getFullPathName()
                                                 : juce::String (FluidSynthApi::libraryFileName);

        auto library = SharedLibrary::open (path);
        // Every failure path returns through here, so loaded stays false and get() returns
        // nullptr, whatever pointers were bound before the failure.
        auto failed = [&]
        {
            result.error = "impossible de charger " + path + " (erreur " + library.getError() + ")";
            return result;
        };

        if (! library.isOpen())
            return failed();

       // Each expansion binds one pointer and returns at the first symbol the library lacks, so no
       // table with a null entry is ever marked loaded.
       #define ORVANTA_FLUIDSYNTH_BIND(resultType, name, parameters) \
            result.api.name = reinterpret_cast<resultType (*) parameters> (library.findSymbol (#name)); \
            if (result.api.name == nullptr) \
                return failed();

        ORVANTA_FLUIDSYNTH_FUNCTIONS (ORVANTA_FLUIDSYNTH_BIND)
       #undef ORVANTA_FLUIDSYNTH_BIND

        result.loaded = true;
        return result;
    }

    const LoadedLibrary& library()
    {
        // C++ initialises a function-local static once, even under concurrent first calls, so only
        // one caller runs loadLibrary.
        static const LoadedLibrary loaded = loadLibrary();
        return loaded;
    }
}

const FluidSynthApi* FluidSynthApi::get()
{
    const auto& loaded = library();
    return loaded.loaded ? &loaded.api : nullptr;
}

const juce::String& FluidSynthApi::loadError()
{
    return library().error;
}
