#include "TestEventList.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/SignalMeasures.h"
#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <cmath>

// The host's bypass switch on the built bundle: the instrument keeps
// following the song's MIDI and outputs silence, so that ending the bypass
// sounds like the song at that moment.
using namespace Steinberg;

namespace
{
    Vst::Event noteOff (int channel, int pitch, int sampleOffset)
    {
        Vst::Event e {};
        e.sampleOffset = sampleOffset;
        e.type = Vst::Event::kNoteOffEvent;
        e.noteOff.channel = (int16) channel;
        e.noteOff.pitch = (int16) pitch;
        e.noteOff.noteId = -1;
        return e;
    }

    /** The output of the last block, from a sample on. */
    const float* lastBlock (const Vst3Instance& instance, int numSamples)
    {
        return instance.output.data() + instance.output.size() - (size_t) numSamples;
    }
}

TEST (Vst3Bypass, TheBypassedInstrumentFollowsTheSongInSilence)
{
    // Key 69 of the test bank: program 0 sounds at 440 Hz, program 4 at the
    // pitch of root key 67.
    constexpr int key = 69;
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    const auto bypass = instance.parameterId ("Bypass");
    ASSERT_NE (bypass, Vst::kNoParamId);
    const int block = instance.maxBlockSize;

    // Part 1 holds a note.
    TestEventList start;
    start.noteOn (0, key, 0);
    instance.process (block, nullptr, &start);

    for (int i = 0; i < 20; ++i)
        instance.process (block);

    const auto held = SignalMeasures::rms (lastBlock (instance, block), block);
    ASSERT_GT (held, 0.01);

    // Bypassed: the note ends and part 2 takes program 4, through the
    // host's event list and the program parameter.
    TestParameterChanges bypassOn;
    bypassOn.queue (bypass).point (0, 1.0);
    instance.process (block, &bypassOn);

    TestParameterChanges program;
    program.queue (Vst3Ids::programChangeParamBase + 1).point (32, 4.0 / 127.0);
    TestEventList ending;
    ending.events.push_back (noteOff (0, key, 16));
    instance.process (block, &program, &ending);

    const auto bypassedFrom = instance.output.size() - (size_t) block;

    for (int i = 0; i < 100; ++i)
        instance.process (block);

    EXPECT_EQ (SignalMeasures::peak (instance.output.data() + bypassedFrom, (int) (instance.output.size() - bypassedFrom)), 0.0f)
        << "a bypassed block sounds";

    // Bypass ends: the note has ended, and part 2 plays program 4.
    TestParameterChanges bypassOff;
    bypassOff.queue (bypass).point (0, 0.0);
    instance.process (block, &bypassOff);

    for (int i = 0; i < 10; ++i)
        instance.process (block);

    const auto afterBypass = instance.output.size() - (size_t) (10 * block);
    EXPECT_LT (SignalMeasures::rms (instance.output.data() + afterBypass, 10 * block), 0.01 * held) << "the note ended in bypass sounds on";

    TestEventList part2;
    part2.noteOn (1, key, 0);
    instance.process (block, nullptr, &part2);
    const auto noteFrom = instance.output.size();
    instance.processUntil ((int) noteFrom + (int) (0.4 * instance.sampleRate));

    const auto from = (int) noteFrom + (int) (0.1 * instance.sampleRate);
    const auto hz = SignalMeasures::frequency (instance.output.data() + from, (int) (0.3 * instance.sampleRate), instance.sampleRate);
    EXPECT_NEAR (hz, 440.0 * std::pow (2.0, 2.0 / 12.0), 0.5) << "part 2 missed its program change in bypass";
}
