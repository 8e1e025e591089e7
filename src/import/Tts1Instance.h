#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** One TTS-1 found in a Sonar project: its name, a copy of its settings
    block, and the names of its first three parts to tell instances apart. */
struct Tts1Instance
{
    juce::String name;
    juce::MemoryBlock data;     // the whole settings block, 304844 bytes
    juce::String summary;       // first three part names, joined by ", "
};
