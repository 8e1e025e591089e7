#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** What a child process printed, with its "key: value" lines picked out. */
struct ChildReport
{
    bool started = false;
    int exitCode = -1;
    juce::String output;                // stdout and stderr
    juce::StringPairArray values;

    double number (const juce::String& key) const   { return values[key].getDoubleValue(); }
    bool has (const juce::String& key) const        { return values.containsKey (key); }

    /** Runs a program to its end; it inherits this process's environment.
        Killed when it has not finished timeoutMs after closing its output. */
    static ChildReport run (const juce::StringArray& command, int timeoutMs);
};
