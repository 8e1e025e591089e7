#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Sets an environment variable for its lifetime, then gives it back its old
    value, or unsets it when it had none. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* name, const juce::String& value);
    ~ScopedEnvironmentVariable();

private:
    const char* name;
    juce::String previous;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
