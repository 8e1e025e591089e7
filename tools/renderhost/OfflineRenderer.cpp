/*
 * Plays a MIDI sequence through an already prepared plug-in block by block and writes each enabled
 * output bus to a WAV file of its own. openOutputs has to run before render: it fills writers and
 * files in step, one entry per output bus, so that a vector index is always the bus number. render
 * walks the sequence once with a cursor that carries over from block to block, moves an
 * OfflinePlayHead to each block's first sample, and times every processBlock call in wall time and
 * thread CPU time. It then writes each bus, keeps its peak and clears the writers so that the
 * files are finished.
 */
#include "OfflineRenderer.h"

#include "OfflinePlayHead.h"

#include <cmath>
#include <ctime>

OfflineRenderer::OfflineRenderer (juce::AudioPluginInstance& p, int size)
    : plugin (p), blockSize (size)
{
}

OfflineRenderer::~OfflineRenderer() = default;

bool OfflineRenderer::openOutputs (const juce::File& folder, int bitsPerSample, juce::String& error)
{
    // Starting over on a second call; destroying the earlier writers closes them.
    writers.clear();
    files.clear();

    if (! folder.createDirectory())
    {
        error = "cannot make the output folder " + folder.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;

    for (int bus = 0; bus < plugin.getBusCount (false); ++bus)
    {
        const auto channels = plugin.getChannelCountOfBus (false, bus);

        // A disabled bus still gets a null writer and an empty File, so that render and
        // getOutputFile can index both vectors by bus number.
        if (channels == 0)
        {
            writers.push_back (nullptr);
            files.emplace_back();
            continue;
        }

        const auto file = folder.getChildFile ("out" + juce::String (bus + 1) + ".wav");
        // FileOutputStream writes on from the end of an existing file, so an older out<n>.wav has
        // to go first or the new audio would be appended to it.
        file.deleteFile();

        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk())
        {
            error = "cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
            return false;
        }

        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), plugin.getSampleRate(),
                                                                              (unsigned int) channels, bitsPerSample,
                                                                              {}, 0));
        // On failure the writer has not taken the stream, so the unique_ptr still deletes it on
        // return.
        if (writer == nullptr)
        {
            error = "cannot make a " + juce::String (bitsPerSample) + "-bit WAV writer with "
                  + juce::String (channels) + " channels at " + juce::String (plugin.getSampleRate()) + " Hz";
            return false;
        }

        stream.release();   // the writer owns it now
        writers.push_back (std::move (writer));
        files.push_back (file);
    }

    return true;
}

juce::File OfflineRenderer::getOutputFile (int bus) const
{
    // A negative bus, a bus past the count, or any bus before openOutputs has run gives an empty
    // File, just as a disabled bus does.
    return juce::isPositiveAndBelow (bus, (int) files.size()) ? files[(size_t) bus] : juce::File();
}

OfflineRenderer::Result OfflineRenderer::render (const juce::MidiMessageSequence& sequence, juce::int64 totalSamples)
{
    Result result;
    result.peaks.assign ((size_t) plugin.getBusCount (false), 0.0f);

    const auto sampleRate = plugin.getSampleRate();
    // processBlock uses one buffer for input and output, so it needs the larger of the two channel
    // counts, and at least one channel.
    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 1);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    OfflinePlayHead playHead (sampleRate);
    plugin.setPlayHead (&playHead);

    const auto sampleOf = [sampleRate] (double seconds)
    {
        // Negative time stamps are clamped to sample 0 and land in the first block; at 48000 Hz,
        // 0.5 s gives sample 24000.
        return juce::jmax ((juce::int64) 0, (juce::int64) std::llround (seconds * sampleRate));
    };

    // The cursor only moves forward, which assumes the sequence is sorted by time; each event is
    // looked at once over the whole render.
    int nextEvent = 0;
    juce::int64 processTicks = 0;
    const auto startTicks = juce::Time::getHighResolutionTicks();

    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        // For example, 1000 samples with blocks of 512 gives one block of 512 and a last one of
        // 488.
        const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, totalSamples - start);

        // The last block is shorter; a view keeps the buffer from reallocating.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, numSamples);
        // Clearing stops the previous block's output from being fed back to the plug-in as its
        // input.
        block.clear();

        midi.clear();

        for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
        {
            const auto& message = sequence.getEventPointer (nextEvent)->message;
            const auto position = sampleOf (message.getTimeStamp());

            // An event at or after the end of this block waits for a later one; break rather than
            // continue relies on the time order.
            if (position >= start + numSamples)
                break;

            if (message.isMetaEvent())
                continue;

            // The offset is taken within the block: position 24000 in the block starting at 23552
            // goes in at 448.
            midi.addEvent (message, (int) (position - start));
            ++result.midiEvents;
        }

        // Set before processBlock, so getPosition during the call reports this block's first
        // sample.
        playHead.setPosition (start);

        // CPU time as well: on a busy machine the wall time also counts
        // what other processes took meanwhile.
        timespec cpuBefore {}, cpuAfter {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
        const auto before = juce::Time::getHighResolutionTicks();
        plugin.processBlock (block, midi);
        processTicks += juce::Time::getHighResolutionTicks() - before;
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
        // Seconds and nanoseconds are subtracted separately, and a negative nanosecond part is
        // made up by the seconds: going from 1.9 s to 2.1 s gives 1 - 0.8 = 0.2 s.
        result.processCpuSeconds += (double) (cpuAfter.tv_sec - cpuBefore.tv_sec) + 1.0e-9 * (double) (cpuAfter.tv_nsec - cpuBefore.tv_nsec);

        for (int bus = 0; bus < (int) writers.size(); ++bus)
        {
            if (writers[(size_t) bus] == nullptr)
                continue;

            const auto busBuffer = plugin.getBusBuffer (block, false, bus);
            writers[(size_t) bus]->writeFromAudioSampleBuffer (busBuffer, 0, numSamples);

            for (int ch = 0; ch < busBuffer.getNumChannels(); ++ch)
                result.peaks[(size_t) bus] = juce::jmax (result.peaks[(size_t) bus],
                                                         busBuffer.getMagnitude (ch, 0, numSamples));
        }

        result.samples += numSamples;
    }

    // Closing a writer completes its header.
    writers.clear();

    result.wallSeconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    result.processSeconds = juce::Time::highResolutionTicksToSeconds (processTicks);

    // The play head lives on this stack frame, so the plug-in must drop it before it goes.
    plugin.setPlayHead (nullptr);
    return result;
}
