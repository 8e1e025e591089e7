#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE objects under test (processors, timers, properties files) expect a
// message manager on the thread that creates them; the test thread is it.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
