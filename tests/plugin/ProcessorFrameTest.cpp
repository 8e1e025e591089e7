#include "plugin/ORV1Processor.h"

#include <gtest/gtest.h>

#include <thread>

//==============================================================================
TEST (ProcessorLayout, AcceptsStereoMainAndStereoOrDisabledOthers)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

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
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 4);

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
    EXPECT_EQ (processor.getEngine().getStatusText(), "Sound engine not started");
}

//==============================================================================
namespace
{
    void fill (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
    }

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
    juce::AudioBuffer<float> buffer (8, 512);
    juce::MidiBuffer midi;

    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (processor.getEngine().audioLock);
        locked.signal();
        release.wait();
    });

    locked.wait();
    fill (buffer, 0.25f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (peak (buffer), 0.0f);

    release.signal();
    holder.join();
}

TEST (ProcessorBlock, StoppedEngineGivesSilence)
{
    ORV1Processor processor;
    juce::AudioBuffer<float> buffer (8, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

    fill (buffer, 0.25f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (peak (buffer), 0.0f);
}
