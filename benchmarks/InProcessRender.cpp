/*
 * Renders an EventList through a fresh ORV1Processor as a host would. It prepares the processor
 * and times prepareToPlay as the load, then feeds each block's events in a MidiBuffer at their
 * offsets within the block. It times every processBlock call and collects the engine's voice
 * counts. When asked, it points the engine's stage timer at the result for the length of the loop.
 */
#include "InProcessRender.h"

#include "CpuClock.h"

#include "plugin/ORV1Processor.h"

#include <chrono>
#include <memory>

InProcessRender::Result InProcessRender::run (const EventList& song, int blockSize, bool measureStages)
{
    Result result;

    // The library is loaded once per process: the first run must not count it
    // as part of its bank load.
    if (FluidSynthApi::get() == nullptr)
    {
        result.error = FluidSynthApi::loadError();
        return result;
    }

    // A new processor on each run, so no voices or state carry over from an earlier run.
    auto processor = std::make_unique<ORV1Processor>();
    processor->enableAllBuses();
    processor->setNonRealtime (true);

    using Clock = std::chrono::steady_clock;
    auto seconds = [] (Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double> (to - from).count(); };

    const auto loadStart = Clock::now();
    processor->prepareToPlay (song.sampleRate, blockSize);
    result.loadSeconds = seconds (loadStart, Clock::now());

    auto& engine = processor->getEngine();

    // A null synth means the engine did not start; its status text gives the reason.
    if (engine.synth == nullptr)
    {
        result.error = engine.getStatusText();
        return result;
    }

    if (measureStages)
        engine.stageTimes = &result.stages;

    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    result.blockSeconds.reserve ((size_t) (song.totalSamples / blockSize + 1));

    size_t next = 0;
    const auto renderStart = Clock::now();
    const auto cpuStart = processCpuSeconds();

    for (int64_t start = 0; start < song.totalSamples; start += blockSize)
    {
        const auto numSamples = (int) juce::jmin ((int64_t) blockSize, song.totalSamples - start);
        // Wraps the same channel pointers with numSamples frames, so the short last block reuses
        // the buffer without allocating.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

        midi.clear();

        for (; next < song.events.size() && song.events[next].position < start + numSamples; ++next)
        {
            const auto& event = song.events[next];
            // The offset within the block; the loop condition keeps it below numSamples.
            midi.addEvent (event.bytes.data(), (int) event.bytes.size(), (int) (event.position - start));
        }

        const auto before = Clock::now();
        processor->processBlock (block, midi);
        result.blockSeconds.push_back (seconds (before, Clock::now()));
        // The voice count after each block is summed here and divided by the block count once the
        // loop ends.
        result.voiceAverage += engine.voicesNow.load();
    }

    // jmax keeps a song with no blocks from dividing by zero; its average stays 0.
    result.voiceAverage /= (double) juce::jmax ((size_t) 1, result.blockSeconds.size());
    engine.stageTimes = nullptr;

    result.renderSeconds = seconds (renderStart, Clock::now());
    result.renderCpuSeconds = processCpuSeconds() - cpuStart;
    result.voicePeak = engine.voicePeak.load();
    result.ok = true;
    processor->releaseResources();
    return result;
}
