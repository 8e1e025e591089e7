/*
 * Checks the processor's frame around the engine: which output layouts it accepts, its fixed buses
 * and reported properties, and that a block is silent when the engine is busy, stopped or set to a
 * rate it cannot serve. It also checks that each part's chosen output lands on the right channels
 * of the host's buffer. Each test builds its own ORV1Processor. The rate and routing tests also
 * create a TestProductFolder and call prepareToPlay before processing, since an unprepared
 * processor gives only silence.
 */
#include "plugin/ORV1Processor.h"
#include "support/TestProductFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

//==============================================================================
TEST (ProcessorLayout, AcceptsStereoMainAndStereoOrDisabledOthers)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

    // Each case is a full list of output buses and whether it should be accepted. The main bus
    // must be stereo and each later bus stereo or disabled. An empty list, or any mono or surround
    // bus, is refused.
    struct Case { const char* name; juce::Array<juce::AudioChannelSet> outputs; bool accepted; };
    const Case cases[] = {
        { "all stereo",               { stereo, stereo, stereo, stereo }, true },
        { "outputs 2-4 disabled",     { stereo, off, off, off },          true },
        { "only the main output",     { stereo },                         true },
        { "main output mono",         { mono, stereo, stereo, stereo },   false },
        { "main output disabled",     { off, stereo, stereo, stereo },    false },
        { "output 2 mono",            { stereo, mono, stereo, stereo },   false },
        { "output 4 surround",        { stereo, stereo, stereo, juce::AudioChannelSet::create5point1() }, false },
        { "no outputs",               {},                                 false },
    };

    // One processor serves every case, because isBusesLayoutSupported only judges a layout and
    // does not apply it.
    ORV1Processor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (ProcessorLayout, FourStereoOutputsAndMidiIn)
{
    ORV1Processor processor;
    // There are no input buses at all: the processor takes MIDI in without an audio input.
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 4);

    // Buses are named from 1, so bus index 0 must be called "Output 1".
    for (int i = 0; i < 4; ++i)
    {
        auto* bus = processor.getBus (false, i);
        EXPECT_EQ (bus->getName(), "Output " + juce::String (i + 1));
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabled());
    }

    EXPECT_EQ (processor.getName(), "Orvanta");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // This processor has never been prepared, so its engine still reports that it has not started.
    EXPECT_EQ (processor.getEngine().getStatusText(), "Sound engine not started");
}

//==============================================================================
namespace
{
    // Writes the same value into every sample of every channel, so a later peak of zero proves the
    // block overwrote all of it.
    void fill (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
    }

    // Returns the largest absolute sample over all channels, which is 0 for silence and for a
    // buffer with no channels.
    float peak (const juce::AudioBuffer<float>& buffer)
    {
        float result = 0.0f;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            result = juce::jmax (result, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
        return result;
    }
}

TEST (ProcessorBlock, ABlockThatFindsTheEngineBusyIsSilent)
{
    ORV1Processor processor;
    // Eight channels match the four stereo output buses.
    juce::AudioBuffer<float> buffer (8, 512);
    juce::MidiBuffer midi;

    // `locked` tells the test that the other thread holds audioLock; `release` lets that thread
    // drop the lock once the block has run.
    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (processor.getEngine().audioLock);
        locked.signal();
        release.wait();
    });

    // Waiting here guarantees processBlock finds the engine busy. That the test gets past
    // processBlock at all shows the call did not wait for the lock.
    locked.wait();
    fill (buffer, 0.25f);
    processor.processBlock (buffer, midi);
    // The 0.25 fill must be gone, so a busy block clears the host's buffer rather than leaving its
    // data in place.
    EXPECT_EQ (peak (buffer), 0.0f);

    // The holder must be released before join, or join would wait forever.
    release.signal();
    holder.join();
}

TEST (ProcessorBlock, StoppedEngineGivesSilence)
{
    // Never prepared, so even a note-on must yield nothing.
    ORV1Processor processor;
    juce::AudioBuffer<float> buffer (8, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

    fill (buffer, 0.25f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (peak (buffer), 0.0f);
}

//==============================================================================
TEST (ProcessorRate, ARateTheEngineCannotServeStopsItWithAReasonAndSilence)
{
    TestProductFolder product;

    // The bad rates are not-a-number, zero, negative, far too high, too low, huge and fractional,
    // and infinite; each one must stop an engine that was running.
    const double rates[] = { std::numeric_limits<double>::quiet_NaN(), 0.0, -48000.0, 1.0e9,
                             4000.0, 1234567.8, std::numeric_limits<double>::infinity() };

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        ORV1Processor processor;
        // Starting at a served rate first means each case sees a running engine being stopped.
        processor.prepareToPlay (48000.0, 512);
        ASSERT_NE (processor.getEngine().synth, nullptr);

        // A bad rate must not throw out into the host.
        EXPECT_NO_THROW (processor.prepareToPlay (rate, 512));

        auto& engine = processor.getEngine();
        EXPECT_EQ (engine.synth, nullptr);
        EXPECT_EQ (engine.sampleRate, 0.0);
        // The reason is kept as status text, and the status is streamed into the failure message.
        EXPECT_TRUE (engine.getStatusText().startsWith ("Sample rate not supported: ")) << engine.getStatusText();

        juce::AudioBuffer<float> buffer (8, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        fill (buffer, 0.25f);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (peak (buffer), 0.0f);

        // A rate it can serve starts it again.
        processor.prepareToPlay (44100.0, 512);
        EXPECT_NE (engine.synth, nullptr);
    }
}

//==============================================================================
TEST (ProcessorRouting, EachOutputPlaysOnItsBusInEveryAcceptedLayoutAndAMissingOneOnOutput1)
{
    // The host's buffer holds the enabled buses one after another, so with
    // output 2 off, output 3 sits on channels 2 and 3.
    TestProductFolder product;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();

    // Bits 0 to 2 of mask switch outputs 2 to 4 on, so the eight values cover every accepted
    // layout of four buses.
    for (int mask = 0; mask < 8; ++mask)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses = { stereo, mask & 1 ? stereo : off, mask & 2 ? stereo : off, mask & 4 ? stereo : off };

        // Where each output's left channel lies; -1 where disabled.
        int firstChannel[4] = { 0, -1, -1, -1 };
        // Holds the next free channel after output 1's pair, and ends as the buffer's channel
        // count.
        int next = 2;

        // Example: mask 5 turns on outputs 2 and 4, giving firstChannel {0, 2, -1, 4} and next 6.
        for (int k = 1; k < 4; ++k)
            if ((mask >> (k - 1)) & 1)
                firstChannel[k] = (next += 2) - 2;

        for (int output = 0; output < 4; ++output)
        {
            SCOPED_TRACE ("outputs 2-4 " + std::string (mask & 1 ? "S" : "-") + (mask & 2 ? "S" : "-")
                          + (mask & 4 ? "S" : "-") + ", part on output " + std::to_string (output + 1));

            ORV1Processor processor;
            ASSERT_TRUE (processor.setBusesLayout (layout));
            processor.prepareToPlay (48000.0, 512);
            // Routes the first part, which MIDI channel 1 plays, to the output under test.
            processor.getEngine().partOutput[0] = output;

            // The buffer is sized from the processor's own channel count, which the next check
            // ties to the count worked out by hand.
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 2048);
            ASSERT_EQ (buffer.getNumChannels(), next);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);

            // A part routed to a disabled output falls back to output 1, on channels 0 and 1.
            const auto sounding = firstChannel[output] >= 0 ? firstChannel[output] : 0;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto level = buffer.getRMSLevel (channel, 0, buffer.getNumSamples());

                // Both channels of the sounding pair must carry the note and every other channel
                // must be exactly silent. For example, with mask 5 and output 4, channels 4 and 5
                // sound while channels 0 to 3 stay at zero.
                if (channel / 2 == sounding / 2)
                    EXPECT_GT (level, 0.01f) << "channel " << channel;
                else
                    EXPECT_EQ (level, 0.0f) << "channel " << channel;
            }
        }
    }
}
