/*
 * Owns a test product folder and a processor with all buses enabled, and runs blocks as a host
 * would; drain() repeats blocks until no messages stay queued.
 */
#include "ProcessorHarness.h"

ProcessorHarness::ProcessorHarness (bool prepareNow, double sampleRate)
{
    processor.enableAllBuses();

    if (prepareNow)
        prepare (sampleRate);
}

juce::AudioBuffer<float>& ProcessorHarness::process (int numSamples, const juce::MidiBuffer& midi)
{
    buffer.setSize (processor.getTotalNumOutputChannels(), numSamples, false, false, true);
    // Copied because processBlock may rewrite the MIDI it is given.
    juce::MidiBuffer hostMidi (midi);
    processor.processBlock (buffer, hostMidi);
    return buffer;
}

int ProcessorHarness::drain (int numSamples)
{
    // Even 1-frame blocks empty a full queue well within this.
    constexpr int maxBlocks = 2 * ORV1Processor::queueCapacity;
    int blocks = 0;

    for (; processor.getNumQueuedMessages() > 0 && blocks < maxBlocks; ++blocks)
        process (numSamples);

    return blocks;
}
