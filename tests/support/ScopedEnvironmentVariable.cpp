/*
 * Saves a variable's old value before setenv overwrites it, and restores or unsets it on
 * destruction; the name pointer must outlive the object.
 */
#include "ScopedEnvironmentVariable.h"

#include <cstdlib>

ScopedEnvironmentVariable::ScopedEnvironmentVariable (const char* name_, const juce::String& value)
    : name (name_)
{
    if (const auto* old = std::getenv (name))
    {
        previous = old;
        hadPrevious = true;
    }

    setenv (name, value.toRawUTF8(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (hadPrevious)
        setenv (name, previous.toRawUTF8(), 1);
    else
        unsetenv (name);
}
