#pragma once

#include "plugin/ORV1Processor.h"
#include "support/TestProductFolder.h"

//==============================================================================
/** A processor on the standard test bank, driven block by block as a host
    drives it. */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (bool prepare = true, double sampleRate = 48000.0);

    TestProductFolder product;
    ORV1Processor processor;

    /** Runs one block of the given size with these host events. */
    juce::AudioBuffer<float>& process (int numSamples = 512, const juce::MidiBuffer& midi = {});

    /** Runs blocks of the given size until the editor queue is empty;
        returns how many it took. */
    int drain (int numSamples = 512);

    void prepare (double sampleRate = 48000.0)     { processor.prepareToPlay (sampleRate, 512); }

    SoundEngine& engine()                          { return processor.getEngine(); }

private:
    juce::AudioBuffer<float> buffer;
};
