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
    juce::MidiBuffer hostMidi (midi);
    processor.processBlock (buffer, hostMidi);
    return buffer;
}
