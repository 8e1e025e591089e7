/*
 * Installs a collecting log handler for one FluidSynth log level for as long as the object lives,
 * resolving fluid_set_log_function from the already loaded library. The handler receives this as
 * its data pointer and appends each message to messages. The destructor restores the previous
 * handler for errors and no handler for warnings.
 */
#include "FluidWarnings.h"

#include <algorithm>
#include <dlfcn.h>
#include <stdexcept>

FluidWarnings::FluidWarnings (int logLevel)
    : level (logLevel)
{
    const auto* api = FluidSynthApi::get();

    if (api == nullptr)
        throw std::runtime_error ("FluidSynth is not loaded");

    Dl_info info {};
    dladdr (reinterpret_cast<void*> (api->fluid_synth_noteon), &info);
    auto* library = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    setLogFunction = reinterpret_cast<decltype (setLogFunction)> (dlsym (library, "fluid_set_log_function"));

    if (setLogFunction == nullptr)
        throw std::runtime_error ("FluidSynth lacks fluid_set_log_function");

    // Keeps the handler that was replaced, so the destructor can restore it.
    previous = setLogFunction (level, &FluidWarnings::collect, this);
}

FluidWarnings::~FluidWarnings()
{
    // Errors go back to the library's own handler, warnings to none, as the
    // engine has them.
    setLogFunction (level, level == warnings ? nullptr : previous, nullptr);
}

int FluidWarnings::count (const std::string& text) const
{
    // rfind with position 0 matches only at the start, so this is a prefix test.
    return (int) std::count_if (messages.begin(), messages.end(),
                                [&] (const auto& m) { return m.rfind (text, 0) == 0; });
}

void FluidWarnings::collect (int, const char* message, void* data)
{
    static_cast<FluidWarnings*> (data)->messages.emplace_back (message);
}
