#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Runs the headless render host on the built bundle, the way a DAW loads it,
    and collects its "key: value" report. */
namespace RenderHostRunner
{
    struct Run
    {
        int exitCode = -1;
        juce::String output;                  // stdout and stderr
        juce::StringPairArray values;         // the "key: value" lines

        juce::String operator[] (const juce::String& key) const   { return values[key]; }
    };

    /** The built render host and bundle. */
    juce::File renderHost();
    juce::File vst3Bundle();

    /** The arguments that render a MIDI file through the built bundle. */
    juce::StringArray renderArgs (const juce::File& midiFile, const juce::File& outFolder);

    /** Runs the host (the child inherits this process's environment). */
    Run run (const juce::StringArray& args);
}
