#pragma once

#include "engine/FluidSynthApi.h"

#include <string>
#include <vector>

//==============================================================================
/** Collects the synthesiser's warnings, which the engine silences, or its
    errors, for as long as it lives. Binds to the library the engine loaded. */
class FluidWarnings
{
public:
    static constexpr int errors = 1, warnings = 2;     // FLUID_ERR, FLUID_WARN

    explicit FluidWarnings (int level = warnings);
    ~FluidWarnings();

    /** How many of the warnings begin with this text. */
    int count (const std::string& text) const;

    std::vector<std::string> messages;

private:
    int level;
    fluid_log_function_t (*setLogFunction) (int, fluid_log_function_t, void*) = nullptr;
    fluid_log_function_t previous = nullptr;
    static void collect (int, const char* message, void* data);
};
