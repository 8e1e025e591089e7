/*
 * Checks that MIDI controller messages a host delivers as parameter changes come back out in the
 * order a MIDI stream had them, with none dropped and none out of sequence. addTrack fills
 * TestParameterChanges the way a host fills it from a track, and listed reads an event list back
 * as controller and value pairs. The first tests run ParameterMidiEventList::collect on those
 * changes directly. The fixture tests send the same kind of changes through a built Vst3Instance
 * and read the synth state back, checking that RPN and NRPN sequences, bursts, dense sweeps and
 * flush calls reach the parts. SetUp must start processing before any block is run, and after()
 * runs one block and returns the resulting state.
 */
#include "TestEventList.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/TestProductFolder.h"
#include "vst3/ParameterMidiEventList.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Channel controllers a host sends through IMidiMapping, as parameter
// changes: every point arrives, in the order a MIDI stream had them.
using namespace Steinberg;

namespace
{
    /** One controller message of a MIDI track. */
    struct Cc
    {
        // number is the controller number, offset the sample offset within the block, and value
        // the 0–127 MIDI value, which addTrack scales to a normalized point.
        int number, offset, value;
    };

    /** Queues as a host fills them from a track: one per controller in the
        order of first appearance, a point per message, values / 127. */
    void addTrack (TestParameterChanges& changes, int channel, const std::vector<Cc>& track)
    {
        // Keyed by controller number, so each controller gets exactly one queue however many of
        // its messages the track holds, and repeated messages become further points on that queue.
        std::map<int, TestParameterChanges::Queue*> queues;

        for (const auto& m : track)
        {
            // A reference into the map: on the first lookup of a number the entry is
            // value-initialized to nullptr, which is what the check below tests before creating
            // the queue.
            auto*& queue = queues[m.number];

            if (queue == nullptr)
                queue = &changes.queue (Vst3Ids::midiControllerParamBase + (Vst::ParamID) (channel * Vst3Ids::controllersPerChannel + m.number));

            // Scaling by 127 makes 0 and 127 the ends of the normalized range; 64 becomes about
            // 0.504, which the list is expected to turn back into exactly 64.
            queue->point (m.offset, m.value / 127.0);
        }
    }

    /** What the list hands JUCE: controller number and value, in order. */
    std::vector<std::pair<int, int>> listed (Vst::IEventList& list)
    {
        std::vector<std::pair<int, int>> result;

        // Reads the events in list order and keeps only controlNumber and value, so value2, which
        // carries the high bits of a pitch bend, is not compared here; the bank select test checks
        // it separately.
        for (int32 i = 0; i < list.getEventCount(); ++i)
        {
            Vst::Event e {};
            EXPECT_EQ (list.getEvent (i, e), kResultOk);
            result.emplace_back (e.midiCCOut.controlNumber, e.midiCCOut.value);
        }

        return result;
    }
}

//==============================================================================
TEST (Vst3MidiControllerList, PointsAtOneOffsetComeInMidiStreamOrder)
{
    // track is the messages in host order, and expected is the controller and value pairs the list
    // must produce. Because addTrack groups messages by controller, the host order differs from
    // the MIDI order whenever a controller repeats.
    struct Case { const char* what; std::vector<Cc> track; std::vector<std::pair<int, int>> expected; };
    // Traced on the second case: the queues are 101, 100, 6 and 38 with points (0, 0), (0, 1),
    // (12, 64) and (0). The list pairs the n-th points of each queue, giving 101, 100, 6, 38 and
    // then 101, 100, 6.
    const Case cases[] =
    {
        { "the host lists data entry before the parameter number",
          { { 6, 0, 12 }, { 100, 0, 0 }, { 101, 0, 0 } },
          { { 101, 0 }, { 100, 0 }, { 6, 12 } } },

        { "two RPNs: the n-th points together",
          { { 101, 0, 0 }, { 100, 0, 0 }, { 6, 0, 12 }, { 101, 0, 0 }, { 100, 0, 1 }, { 6, 0, 64 }, { 38, 0, 0 } },
          { { 101, 0 }, { 100, 0 }, { 6, 12 }, { 38, 0 }, { 101, 0 }, { 100, 1 }, { 6, 64 } } },

        { "an NRPN closed by the RPN null: the null after the data",
          { { 99, 0, 26 }, { 98, 0, 38 }, { 6, 0, 50 }, { 101, 0, 127 }, { 100, 0, 127 } },
          { { 99, 26 }, { 98, 38 }, { 6, 50 }, { 101, 127 }, { 100, 127 } } },

        { "NRPN 88/127 is a parameter number, not a null",
          { { 6, 0, 0 }, { 99, 0, 88 }, { 98, 0, 127 } },
          { { 99, 88 }, { 98, 127 }, { 6, 0 } } },

        { "other controllers first, increment after the parameter number",
          { { 96, 0, 0 }, { 101, 0, 0 }, { 100, 0, 0 }, { 7, 0, 100 } },
          { { 7, 100 }, { 101, 0 }, { 100, 0 }, { 96, 0 } } },

        { "offsets before point order; a negative offset counts as 0",
          { { 7, 20, 1 }, { 7, -5, 2 }, { 10, 10, 3 } },
          { { 7, 2 }, { 10, 3 }, { 7, 1 } } },
    };

    // Each case gets a fresh changes object and a fresh list, so nothing carries from one case to
    // the next. SCOPED_TRACE adds the case's description to any failure.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;
        addTrack (changes, 0, c.track);

        ParameterMidiEventList list;
        ASSERT_TRUE (list.collect (&changes, nullptr));
        EXPECT_EQ (listed (list), c.expected);
    }
}

// Five queues, all at offset 8: the program change parameter for channel 0, bank select LSB 32 and
// MSB 0 from one track, pitch bend and channel aftertouch. The list must place bank select before
// the program change and must read both pseudo-controllers.
TEST (Vst3MidiControllerList, BankSelectComesBeforeTheProgramChangeAndBendAndPressureAreRead)
{
    TestParameterChanges changes;
    changes.queue (Vst3Ids::programChangeParamBase).point (8, 4.0 / 127.0);
    addTrack (changes, 0, { { 32, 8, 1 }, { 0, 8, 121 } });
    // Pitch bend is normalized over the 14-bit range 0–16383, so 8192 is the centre.
    changes.queue (Vst3Ids::midiControllerParamBase + Vst::kPitchBend).point (8, 8192.0 / 16383.0);
    addTrack (changes, 0, { { Vst::kAfterTouch, 8, 90 } });

    ParameterMidiEventList list;
    ASSERT_TRUE (list.collect (&changes, nullptr));
    ASSERT_EQ (list.getEventCount(), 5);

    // Pitch bend's value shows as 0 because value holds only the low 7 bits, and 8192 has none
    // set.
    const std::vector<std::pair<int, int>> expected { { 32, 1 }, { 0, 121 }, { Vst::kPitchBend, 0 }, { Vst::kAfterTouch, 90 },
                                                      { Vst::kCtrlProgramChange, 4 } };
    EXPECT_EQ (listed (list), expected);

    Vst::Event bend {};
    list.getEvent (2, bend);
    // Rebuilds the 14-bit bend from low and high 7-bit halves: 8192 = 0 | (64 << 7).
    EXPECT_EQ (bend.midiCCOut.value | (bend.midiCCOut.value2 << 7), 8192);
}

// One controller with 100 points at offsets 0, 5, …, 495 must yield 100 events, each keeping its
// offset and its integer value i. This shows the list neither thins the points nor rounds the
// values away from what was sent.
TEST (Vst3MidiControllerList, ASweepOf100PointsArrivesWhole)
{
    TestParameterChanges changes;
    auto& volume = changes.queue (Vst3Ids::midiControllerParamBase + 7);

    for (int i = 0; i < 100; ++i)
        volume.point (5 * i, i / 127.0);

    ParameterMidiEventList list;
    ASSERT_TRUE (list.collect (&changes, nullptr));
    ASSERT_EQ (list.getEventCount(), 100);

    for (int32 i = 0; i < 100; ++i)
    {
        Vst::Event e {};
        list.getEvent (i, e);
        EXPECT_EQ (e.sampleOffset, 5 * i);
        EXPECT_EQ (e.midiCCOut.value, i);
    }
}

//==============================================================================
/** The built bundle, with the parts' settings read back from its state. */
class Vst3MidiControllers : public testing::Test
{
protected:
    // An ASSERT failing in SetUp stops the test before its body runs, so every test body can
    // assume processing has started.
    void SetUp() override
    {
        ASSERT_TRUE (instance.startProcessing());
    }

    // Runs one block of maxBlockSize with the given changes and reads the state back. If no state
    // is returned, the expectation fails and a default SynthState is returned, so the caller's
    // reads still have an object to read.
    SynthState after (TestParameterChanges& changes)
    {
        EXPECT_EQ (instance.process (instance.maxBlockSize, &changes), kResultTrue);
        const auto state = instance.synthState();
        EXPECT_TRUE (state.has_value());
        return state.value_or (SynthState {});
    }

    // Declared before instance, so it is constructed before the instance and destroyed after it,
    // since members are initialized in declaration order.
    TestProductFolder product;
    Vst3Instance instance;
};

TEST_F (Vst3MidiControllers, TheControllersMidiMappingNamesTheParametersTheComponentPlays)
{
    // Checks all 16 channels and every controller number against the id formula addTrack uses, so
    // the ids these tests feed are the ones the mapping hands a host.
    for (int channel = 0; channel < 16; ++channel)
        for (int number = 0; number < Vst3Ids::controllersPerChannel; ++number)
            ASSERT_EQ (instance.emulationParameter (channel, number),
                       Vst3Ids::midiControllerParamBase + (Vst::ParamID) (channel * Vst3Ids::controllersPerChannel + number))
                << "channel " << channel << ", controller " << number;
}

TEST_F (Vst3MidiControllers, RpnAndNrpnSequencesInOneBlockReachTheParts)
{
    // read picks the one setting a case checks out of the synth state, and expected is the value
    // that setting must hold after the block.
    struct Case
    {
        const char* what;
        int channel;
        std::vector<Cc> track;
        std::function<int (const SynthState&)> read;
        int expected;
    };

    const auto bendRange = [] (const SynthState& s) { return s.parts[0].bendRange; };
    // The RPN cases need the list's pairing to hold. If the data entry of RPN 0/1 in the first
    // case were paired with RPN 0/0, the bend range would read 64 instead of 12.
    const Case cases[] =
    {
        { "RPN 0/0 data 12, then RPN 0/1 data 64/0, at one offset", 0,
          { { 101, 32, 0 }, { 100, 32, 0 }, { 6, 32, 12 }, { 101, 32, 0 }, { 100, 32, 1 }, { 6, 32, 64 }, { 38, 32, 0 } },
          bendRange, 12 },

        { "RPN 0/0 data 12, then the RPN null, at one offset", 0,
          { { 101, 32, 0 }, { 100, 32, 0 }, { 6, 32, 12 }, { 101, 32, 127 }, { 100, 32, 127 } },
          bendRange, 12 },

        { "one RPN, its three controllers at three offsets", 0,
          { { 101, 10, 0 }, { 100, 20, 0 }, { 6, 30, 12 } },
          bendRange, 12 },

        { "coarse tune: RPN 0/2 data 70, closed", 2,
          { { 101, 0, 0 }, { 100, 0, 2 }, { 6, 0, 70 }, { 101, 0, 127 }, { 100, 0, 127 } },
          [] (const SynthState& s) { return s.parts[2].coarse; }, 70 },

        { "drum-note level of key 38 on part 10, closed by the RPN null", 9,
          { { 99, 0, 26 }, { 98, 0, 38 }, { 6, 0, 50 }, { 101, 0, 127 }, { 100, 0, 127 } },
          [] (const SynthState& s) { return s.parts[9].drumNotes[38].level; }, 50 },

        { "two drum-note edits at one offset: the pan of key 36", 9,
          { { 99, 0, 26 }, { 98, 0, 38 }, { 6, 0, 50 }, { 99, 0, 28 }, { 98, 0, 36 }, { 6, 0, 20 }, { 101, 0, 127 }, { 100, 0, 127 } },
          [] (const SynthState& s) { return s.parts[9].drumNotes[36].pan; }, 20 },

        { "a sweep of 100 volume points ends on its last", 0,
          [] { std::vector<Cc> sweep; for (int i = 0; i < 100; ++i) sweep.push_back ({ 7, 5 * i, 100 - i }); return sweep; }(),
          [] (const SynthState& s) { return s.parts[0].level; }, 1 },
    };

    // Each case uses its own Vst3Instance, so an earlier case's RPN selection or drum settings
    // cannot leak into the next case. The fixture's instance stays unused here.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance fresh;
        ASSERT_TRUE (fresh.startProcessing());

        TestParameterChanges changes;
        addTrack (changes, c.channel, c.track);
        EXPECT_EQ (fresh.process (fresh.maxBlockSize, &changes), kResultTrue);

        const auto state = fresh.synthState();
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (c.read (*state), c.expected);
    }
}

// Each message arrives in its own block, one point per block. The parameter number selected in one
// block must still be in force when its data entry arrives in a later block.
TEST_F (Vst3MidiControllers, AHostThatSendsOnePointPerBlock)
{
    const std::vector<Cc> rpn { { 101, 0, 0 }, { 100, 0, 0 }, { 6, 0, 12 }, { 101, 0, 127 }, { 100, 0, 127 } };
    const std::vector<Cc> nrpn { { 99, 0, 26 }, { 98, 0, 38 }, { 6, 0, 50 }, { 101, 0, 127 }, { 100, 0, 127 } };

    for (const auto& m : rpn)
    {
        TestParameterChanges changes;
        addTrack (changes, 0, { m });
        after (changes);
    }

    for (const auto& m : nrpn)
    {
        TestParameterChanges changes;
        addTrack (changes, 9, { m });
        after (changes);
    }

    // An empty block before reading the state, so the last message's block is not the one read.
    TestParameterChanges none;
    const auto state = after (none);
    EXPECT_EQ (state.parts[0].bendRange, 12);
    EXPECT_EQ (state.parts[9].drumNotes[38].level, 50);
}

// Levels use NRPN MSB 26 for i < 128, and reverb sends use MSB 29 for the next 128. Every NRPN's
// three controllers share offset 2 × i, so offsets run 0 to 510. addTrack puts all 256 points of
// each controller into one queue, three queues in all.
TEST_F (Vst3MidiControllers, ABurstOfHundredsOfMessagesArrivesWholeAndInOrder)
{
    // 256 drum-note NRPNs, a level and a reverb send for every key of part
    // 10: 768 messages in one block. A message lost or played out of order
    // leaves a key with a wrong value. The next block's own edit of key 60
    // comes after the burst.
    const auto levelOf = [] (int key) { return (key * 5 + 3) % 127; };
    // Both formulas reduce modulo 127 so each value stays a valid 0–126 controller value; key 10,
    // for example, gives level 53 and reverb 117.
    const auto reverbOf = [] (int key) { return (key * 11 + 7) % 127; };

    std::vector<Cc> burst;

    for (int i = 0; i < 256; ++i)
    {
        const auto key = i % 128, offset = 2 * i;
        burst.insert (burst.end(), { { 99, offset, i < 128 ? 26 : 29 }, { 98, offset, key }, { 6, offset, i < 128 ? levelOf (key) : reverbOf (key) } });
    }

    TestParameterChanges changes;
    addTrack (changes, 9, burst);
    EXPECT_EQ (instance.process (instance.maxBlockSize, &changes), kResultTrue);

    TestParameterChanges next;
    addTrack (next, 9, { { 99, 0, 26 }, { 98, 0, 60 }, { 6, 0, 99 } });
    EXPECT_EQ (instance.process (instance.maxBlockSize, &next), kResultTrue);

    // Eight empty blocks run after the two edit blocks before the state is read.
    for (int block = 0; block < 8; ++block)
        instance.process (instance.maxBlockSize);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());

    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE (key);
        // Key 60's level must be 99, the later block's edit, and not levelOf(60) = 49 from the
        // burst, which shows the second block was applied after the first.
        EXPECT_EQ (state->parts[9].drumNotes[(size_t) key].level, key == 60 ? 99 : levelOf (key));
        EXPECT_EQ (state->parts[9].drumNotes[(size_t) key].reverb, reverbOf (key));
    }
}

// Channel 15, for example, must end at 20 + 6 × 15 = 110. The earlier points cycle through (t +
// channel) % 128, so only a kept final point yields that value.
TEST_F (Vst3MidiControllers, EveryAutomatedControllersLastValueArrives)
{
    // Volume automated at every sample of a block on all 16 channels (8,192
    // points, twice what a block holds), each channel ending on its own value.
    const auto lastVolume = [] (int channel) { return 20 + 6 * channel; };
    TestParameterChanges dense;

    for (int channel = 0; channel < 16; ++channel)
    {
        auto& queue = dense.queue (instance.emulationParameter (channel, 7));

        for (int t = 0; t < instance.maxBlockSize; ++t)
            queue.point (t, (t == instance.maxBlockSize - 1 ? lastVolume (channel) : (t + channel) % 128) / 127.0);
    }

    const auto state = after (dense);

    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ (state.parts[(size_t) channel].level, lastVolume (channel)) << "part " << channel + 1;
}

TEST_F (Vst3MidiControllers, FlushCallsBeyondTheLimitKeepTheLastValueAndTheNextBlocksOwn)
{
    // 5,000 flush calls move part 1's volume; the next block moves its pan.
    const auto volume = instance.emulationParameter (0, 7);

    // Each flush carries one volume point at offset 0, with value call % 100. The last call, 4999,
    // leaves 99, which the test expects as part 1's level.
    for (int call = 0; call < 5000; ++call)
    {
        TestParameterChanges flushed;
        flushed.queue (volume).point (0, (call % 100) / 127.0);
        EXPECT_EQ (instance.flush (&flushed), kResultTrue);
    }

    TestParameterChanges block;
    // CC10 at offset 8 of the following block must take effect alongside the flushed volume.
    block.queue (instance.emulationParameter (0, 10)).point (8, 30.0 / 127.0);
    const auto state = after (block);

    EXPECT_EQ (state.parts[0].level, 4999 % 100);
    EXPECT_EQ (state.parts[0].pan, 30);
}

TEST_F (Vst3MidiControllers, AnEventListOutOfOrderPlaysByOffsetAndInListOrderAtEachOffset)
{
    // A host that lists its events unsorted, in three runs that step back:
    // every drum key's level at offset 300, its pan at 200, its reverb send
    // at 100, each as NRPN controllers, hundreds at one offset. Within an
    // offset the list's order is the MIDI stream's: a data entry that moves
    // away from its parameter number sets another key's value.
    const auto valueOf = [] (int key, int msb) { return (key * 7 + msb * 3) % 127; };

    // The runs are listed at offsets 300, 200 and 100, so the list steps back twice. Each run
    // holds 61 keys × 3 controllers plus the two-controller RPN null, 185 events, or 555 in all,
    // on MIDI channel 9.
    struct Run { int offset, msb; };
    const Run runs[] { { 300, 26 }, { 200, 28 }, { 100, 29 } };

    TestEventList events;

    for (const auto& run : runs)
    {
        // Fills midiCCOut in field order controlNumber, channel, value, value2, with value2 0.
        const auto controller = [&] (int number, int value)
        {
            Vst::Event e {};
            e.sampleOffset = run.offset;
            e.type = Vst::Event::kLegacyMIDICCOutEvent;
            e.midiCCOut = { (uint8) number, (int8) 9, (int8) value, 0 };
            events.events.push_back (e);
        };

        for (int key = 27; key <= 87; ++key)
        {
            controller (99, run.msb);
            controller (98, key);
            controller (6, valueOf (key, run.msb));
        }

        controller (101, 127);
        controller (100, 127);
    }

    // No parameter changes are passed here, only the event list. A second, empty block follows
    // before the state is read.
    EXPECT_EQ (instance.process (instance.maxBlockSize, nullptr, &events), kResultTrue);
    instance.process (instance.maxBlockSize);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());

    for (int key = 27; key <= 87; ++key)
    {
        SCOPED_TRACE ("key " + std::to_string (key));
        const auto& note = state->parts[9].drumNotes[(size_t) key];
        // For example key 27 with MSB 26 gives (189 + 78) % 127 = 13. A data entry played in
        // another run's context would land on the wrong setting or the wrong key.
        EXPECT_EQ (note.level, valueOf (key, 26));
        EXPECT_EQ (note.pan, valueOf (key, 28));
        EXPECT_EQ (note.reverb, valueOf (key, 29));
    }
}
