#pragma once

#include "engine/SoundEngine.h"
#include "support/TestProductFolder.h"

#include <span>
#include <vector>

//==============================================================================
/** A started engine on the standard test bank, driven block by block as the
    processor drives it, with its output kept for measuring. */
class RunningEngine
{
public:
    explicit RunningEngine (double sampleRate = 48000.0, int numChannels = 8);

    SoundEngine engine;

    /** Renders one block of the given size with these events and appends it
        to the recording. */
    const juce::AudioBuffer<float>& render (int numSamples, const juce::MidiBuffer& midi = {});

    /** The same, with the editor's messages played at the block's start,
        ahead of the host's. */
    const juce::AudioBuffer<float>& render (int numSamples, const juce::MidiBuffer& midi, std::span<const MidiSlot> atStart);

    /** Renders blocks of blockSize until the recording holds numSamples more. */
    void renderFor (int numSamples, int blockSize = 512);

    /** Everything rendered so far, per channel. */
    const std::vector<std::vector<float>>& recording() const noexcept  { return recorded; }
    const std::vector<float>& channel (int c) const                    { return recorded[(size_t) c]; }

    double sampleRate() const noexcept                                  { return rate; }

    /** The voices the synthesiser lists, sounding or not. */
    int voicesListed();

    /** The level of the last second of channels 0 and 1, in dBFS; -inf for
        silence. */
    double lastSecondLevel() const;

private:
    TestProductFolder product;
    double rate;
    juce::AudioBuffer<float> buffer;
    std::vector<std::vector<float>> recorded;
};
