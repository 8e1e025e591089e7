#include "SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary SharedLibrary::open (const juce::String& pathOrName)
{
    SharedLibrary library;
    dlerror();

    // RTLD_LOCAL keeps the library's symbols out of the host's namespace, where
    // another plug-in may have loaded a different build of the same library.
    library.handle = dlopen (pathOrName.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library.handle == nullptr)
        if (auto* text = dlerror())
            library.error = juce::String::fromUTF8 (text);

    return library;
}

void* SharedLibrary::findSymbol (const char* name)
{
    if (handle == nullptr)
        return nullptr;

    dlerror();
    auto* address = dlsym (handle, name);

    if (address == nullptr)
        if (auto* text = dlerror())
            error = juce::String::fromUTF8 (text);

    return address;
}
