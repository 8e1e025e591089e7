#include "plugin/ORV1Processor.h"

#include <gtest/gtest.h>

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
