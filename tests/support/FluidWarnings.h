#pragma once

#include "engine/FluidSynthApi.h"

#include <string>
#include <vector>

//==============================================================================
/** Collects the synthesiser's warnings, which the engine silences, for as
    long as it lives. Binds to the library the engine loaded. */
class FluidWarnings
{
public:
    FluidWarnings();
    ~FluidWarnings();

    /** How many of the warnings begin with this text. */
    int count (const std::string& text) const;

    std::vector<std::string> messages;

private:
    fluid_log_function_t (*setLogFunction) (int, fluid_log_function_t, void*) = nullptr;
    static void collect (int, const char* message, void* data);
};
