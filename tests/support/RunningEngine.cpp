/*
 * Wraps a started SoundEngine that renders into a buffer with a fixed channel count. Each render()
 * pre-fills the buffer with a constant, renders one block under the engine's audio lock, and
 * appends every channel to a growing per-channel recording. The level and voice queries read from
 * that recording and from the synthesiser.
 */
#include "RunningEngine.h"
#include "SignalMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>

RunningEngine::RunningEngine (double sampleRate, int numChannels)
    : rate (sampleRate), recorded ((size_t) numChannels)
{
    engine.start (sampleRate);
    buffer.setSize (numChannels, 0);
}

const juce::AudioBuffer<float>& RunningEngine::render (int numSamples, const juce::MidiBuffer& midi)
{
    return render (numSamples, midi, {});
}

const juce::AudioBuffer<float>& RunningEngine::render (int numSamples, const juce::MidiBuffer& midi, std::span<const MidiSlot> atStart)
{
    buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

    // Hosts hand over buffers with whatever was in them.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.123f, numSamples);

    {
        const juce::ScopedLock lock (engine.audioLock);
        engine.renderBlock (buffer, SoundEngine::packedOutputs (buffer.getNumChannels()), atStart, midi);
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        recorded[(size_t) c].insert (recorded[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + numSamples);

    return buffer;
}

void RunningEngine::renderFor (int numSamples, int blockSize)
{
    // The last block is shortened to fit: 1000 samples at 512 gives blocks of 512 and 488.
    for (int done = 0; done < numSamples; done += blockSize)
        render (juce::jmin (blockSize, numSamples - done));
}

int RunningEngine::voicesListed()
{
    std::array<fluid_voice_t*, 1024> list {};
    FluidSynthApi::get()->fluid_synth_get_voicelist (engine.synth, list.data(), (int) list.size(), -1);
    // The count is the index of the first null entry, so it is 1024 at most.
    return (int) (std::find (list.begin(), list.end(), nullptr) - list.begin());
}

double RunningEngine::lastSecondLevel() const
{
    const auto& left = channel (0);
    const auto& right = channel (1);
    // One second is rate samples, so channels 0 and 1 must each hold at least that many. Their two
    // RMS values are combined with hypot before conversion to decibels.
    const auto n = (int) rate;
    return SignalMeasures::decibels (std::hypot (SignalMeasures::rms (left.data() + left.size() - (size_t) n, n),
                                                 SignalMeasures::rms (right.data() + right.size() - (size_t) n, n)));
}
