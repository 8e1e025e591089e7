#include "TestEventList.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/SignalMeasures.h"
#include "support/TestProductFolder.h"
#include "vst3/ParameterMidiEventList.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The part program parameters become program changes: first the component's
// event list of a block, then what the built bundle plays.
using namespace Steinberg;
using Vst3Ids::programChangeParamBase;

namespace
{
    /** What a listed event says, reduced to what JUCE reads from it. */
    struct Listed
    {
        int offset;
        int type;
        int controlNumber, channel, value;      // legacy MIDI-CC events
        int pitch;                              // note-ons

        bool operator== (const Listed&) const = default;
    };

    std::ostream& operator<< (std::ostream& os, const Listed& e)
    {
        return os << "{ offset " << e.offset << ", type " << e.type << ", cc " << e.controlNumber
                  << ", channel " << e.channel << ", value " << e.value << ", pitch " << e.pitch << " }";
    }

    Listed programChange (int offset, int channel, int program)
    {
        return { offset, Vst::Event::kLegacyMIDICCOutEvent, Vst::kCtrlProgramChange, channel, program, 0 };
    }

    Listed controller (int offset, int channel, int number, int value)
    {
        return { offset, Vst::Event::kLegacyMIDICCOutEvent, number, channel, value, 0 };
    }

    Listed noteOn (int offset, int channel, int pitch)
    {
        return { offset, Vst::Event::kNoteOnEvent, 0, channel, 0, pitch };
    }

    std::vector<Listed> listedEvents (Vst::IEventList& list)
    {
        std::vector<Listed> result;

        for (int32 i = 0; i < list.getEventCount(); ++i)
        {
            Vst::Event e {};
            EXPECT_EQ (list.getEvent (i, e), kResultOk);

            if (e.type == Vst::Event::kLegacyMIDICCOutEvent)
                result.push_back ({ e.sampleOffset, e.type, e.midiCCOut.controlNumber, e.midiCCOut.channel, e.midiCCOut.value, 0 });
            else if (e.type == Vst::Event::kNoteOnEvent)
                result.push_back ({ e.sampleOffset, e.type, 0, e.noteOn.channel, 0, e.noteOn.pitch });
        }

        return result;
    }

    Vst::ParamID programOfPart (int part)      { return programChangeParamBase + (Vst::ParamID) (part - 1); }

    /** A controller as the host's own event. */
    Vst::Event hostController (int offset, int channel, int number, int value)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut.controlNumber = (uint8) number;
        e.midiCCOut.channel = (int8) channel;
        e.midiCCOut.value = (int8) value;
        return e;
    }
}

//==============================================================================
TEST (Vst3ProgramChangeList, ValueTimes127RoundedHalfToEvenAndClamped)
{
    struct Case { double value; int program; };
    const Case cases[] =
    {
        // value                                      program
        { 0.0,                                          0 },
        { 1.0,                                        127 },
        { 0.5,                                         64 },     // 63.5: ties go to the even neighbour
        { 4.0 / 127.0,                                  4 },
        { 48.0 / 127.0,                                48 },
        { 126.49 / 127.0,                             126 },
        { 126.51 / 127.0,                             127 },
        { -0.25,                                        0 },
        { 1.5,                                        127 },
        { std::numeric_limits<double>::quiet_NaN(),     0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (ParameterMidiEventList::programFor (c.value), c.program);
    }
}

TEST (Vst3ProgramChangeList, PointsBecomeProgramChangesAheadOfTheHostsEvents)
{
    struct Case
    {
        const char* what;
        std::function<void (TestParameterChanges&)> changes;
        std::vector<Listed> expected;       // the host's note-on at 64 on channel 3 comes last
    };

    const Case cases[] =
    {
        { "part 3 at 0.5, offset 64",
          [] (auto& c) { c.queue (programOfPart (3)).point (64, 0.5); },
          { programChange (64, 2, 64) } },

        { "two points of part 1 in offset order",
          [] (auto& c) { c.queue (programOfPart (1)).point (100, 1.0).point (10, 0.0); },
          { programChange (10, 0, 0), programChange (100, 0, 127) } },

        { "queues in the host's order, a controller before a program change, other parameters left out",
          [] (auto& c)
          {
              c.queue (programOfPart (16)).point (5, 1.0);
              c.queue (programChangeParamBase - 1).point (5, 1.0);
              c.queue (programChangeParamBase + 16).point (5, 1.0);
              c.queue (0x6d636d00).point (5, 1.0);      // bank select MSB on channel 1
              c.queue (programOfPart (10)).point (6, 25.0 / 127.0);
          },
          { controller (5, 0, 0, 127), programChange (5, 15, 127), programChange (6, 9, 25) } },

        { "an unreadable point is skipped",
          [] (auto& c) { c.queue (programOfPart (2)).point (1, 0.5, false).point (2, 4.0 / 127.0); },
          { programChange (2, 1, 4) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;
        c.changes (changes);
        TestEventList host;
        host.noteOn (3, 60, 64);

        ParameterMidiEventList list;
        ASSERT_TRUE (list.collect (&changes, &host));

        auto expected = c.expected;
        expected.push_back (noteOn (64, 3, 60));
        EXPECT_EQ (listedEvents (list), expected);
        EXPECT_EQ (list.getEventCount(), (int32) expected.size());

        Vst::Event e {};
        EXPECT_NE (list.getEvent (list.getEventCount(), e), kResultOk);
    }
}

TEST (Vst3ProgramChangeList, WithoutProgramPointsTheHostsDataIsLeftAlone)
{
    TestEventList host;
    host.noteOn (0, 60, 0);

    TestParameterChanges others;
    others.queue (0x62797073).point (0, 1.0);                   // "Bypass"
    others.queue (programOfPart (4)).point (0, 0.5, false);     // no readable point

    ParameterMidiEventList list;
    EXPECT_FALSE (list.collect (nullptr, &host));
    EXPECT_FALSE (list.collect (&others, &host));
    EXPECT_EQ (list.getNumMessages(), 0);

    // Without a host list the program changes stand alone.
    TestParameterChanges changes;
    changes.queue (programOfPart (1)).point (0, 0.0);
    EXPECT_TRUE (list.collect (&changes, nullptr));
    EXPECT_EQ (listedEvents (list), std::vector<Listed> { programChange (0, 0, 0) });
}

TEST (Vst3ProgramChangeList, BeyondTheCapacityEveryQueueKeepsItsLastPointAndAFairShare)
{
    // Program p % 128 at offset p of each queue: a part's programs tell
    // which of its points arrive, and in which order.
    struct Case { const char* what; std::vector<int> pointsPerPart; std::vector<int> kept; };
    const Case cases[] =
    {
        { "16 parts of 300 points",
          std::vector<int> (16, 300), std::vector<int> (16, 256) },

        { "one long queue beside 15 short ones",
          { 2, 2, 2, 2, 2, 5000, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 },
          { 2, 2, 2, 2, 2, ParameterMidiEventList::capacity - 30, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 } },

        { "uneven: the room left goes to the first queues that need it",
          { 4000, 99, 4000, 4000 },
          { 1333, 99, 1332, 1332 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;

        for (size_t part = 0; part < c.pointsPerPart.size(); ++part)
        {
            auto& queue = changes.queue (programOfPart ((int) part + 1));

            for (int p = 0; p < c.pointsPerPart[part]; ++p)
                queue.point (p, (p % 128) / 127.0);
        }

        auto list = std::make_unique<ParameterMidiEventList>();
        ASSERT_TRUE (list->collect (&changes, nullptr));
        EXPECT_LE (list->getNumMessages(), ParameterMidiEventList::capacity);

        std::vector<std::vector<Listed>> perPart (c.pointsPerPart.size());

        for (const auto& e : listedEvents (*list))
            perPart[(size_t) e.channel].push_back (e);

        for (size_t part = 0; part < perPart.size(); ++part)
        {
            SCOPED_TRACE ("part " + std::to_string (part + 1));
            const auto& got = perPart[part];
            EXPECT_EQ ((int) got.size(), c.kept[part]);
            ASSERT_FALSE (got.empty());

            const auto last = c.pointsPerPart[part] - 1;
            EXPECT_EQ (got.back(), programChange (last, (int) part, last % 128));

            for (size_t i = 1; i < got.size(); ++i)
                ASSERT_LT (got[i - 1].offset, got[i].offset);

            // Spread over the queue: no gap much wider than the even one.
            const auto evenGap = (double) c.pointsPerPart[part] / (double) got.size();
            EXPECT_LE (got.front().offset, evenGap);

            for (size_t i = 1; i < got.size(); ++i)
                ASSERT_LE (got[i].offset - got[i - 1].offset, evenGap + 1.0);
        }
    }
}

TEST (Vst3ProgramChangeList, FlushCallsLeaveEachControllersLastValue)
{
    // 5,000 flush calls move channel 1's volume and part 2's program; each
    // call also moves channel 3's pan once in the first 100. Then a block.
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    const auto volume1 = Vst3Ids::midiControllerParamBase + 7;
    const auto pan3 = Vst3Ids::midiControllerParamBase + 2 * Vst3Ids::controllersPerChannel + 10;

    for (int call = 0; call < 5000; ++call)
    {
        TestParameterChanges flushed;
        flushed.queue (volume1).point (0, (call % 128) / 127.0);
        flushed.queue (programOfPart (2)).point (0, ((call + 1) % 128) / 127.0);

        if (call < 100)
            flushed.queue (pan3).point (0, call / 127.0);

        ASSERT_EQ (instance.flush (&flushed), kResultTrue);
    }

    EXPECT_EQ (instance.process (512), kResultTrue);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->parts[0].level, 4999 % 128);
    EXPECT_EQ (state->parts[1].program, 5000 % 128);
    EXPECT_EQ (state->parts[2].pan, 99);
}

TEST (Vst3ProgramChangeList, AProgramChangeFollowsTheHostsBankSelectForItsChannelAtItsOffset)
{
    struct Case
    {
        const char* what;
        std::vector<Vst::Event> host;
        std::vector<Listed> expected;
    };

    const Case cases[] =
    {
        { "after the bank select, before the note",
          { hostController (64, 0, 0, 121), hostController (64, 0, 32, 1) },
          { controller (64, 0, 0, 121), controller (64, 0, 32, 1), programChange (64, 0, 4), noteOn (64, 0, 69) } },

        { "a bank select of another channel or offset leaves it first",
          { hostController (64, 1, 0, 121), hostController (63, 0, 0, 121), hostController (65, 0, 32, 1) },
          { controller (63, 0, 0, 121), programChange (64, 0, 4), controller (64, 1, 0, 121), noteOn (64, 0, 69),
            controller (65, 0, 32, 1) } },

        { "other controllers leave it first",
          { hostController (64, 0, 7, 100) },
          { programChange (64, 0, 4), controller (64, 0, 7, 100), noteOn (64, 0, 69) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;
        changes.queue (programOfPart (1)).point (64, 4.0 / 127.0);
        TestEventList host;
        host.events = c.host;
        host.noteOn (0, 69, 64);

        // Listed in time order, as a host lists them.
        std::stable_sort (host.events.begin(), host.events.end(),
                          [] (const Vst::Event& a, const Vst::Event& b) { return a.sampleOffset < b.sampleOffset; });

        auto list = std::make_unique<ParameterMidiEventList>();
        ASSERT_TRUE (list->collect (&changes, &host));

        // The list in time order at equal offsets as JUCE and the ordered
        // path read it: the leading messages first, then the host's run.
        auto listed = listedEvents (*list);
        std::stable_sort (listed.begin(), listed.end(), [] (const Listed& a, const Listed& b) { return a.offset < b.offset; });
        EXPECT_EQ (listed, c.expected);
        EXPECT_EQ (list->getEventCount(), (int32) c.expected.size());

        Vst::Event e {};
        EXPECT_NE (list->getEvent (list->getEventCount(), e), kResultOk);
    }
}

//==============================================================================
/** The built bundle playing key 69 after program changes from the program
    parameters. The test bank (plus a program 64) tells the programs apart by
    the pitch of key 69. */
class Vst3ProgramChangePlayback : public testing::Test
{
protected:
    static constexpr int key = 69;
    static constexpr int offset = 64;

    void SetUp() override
    {
        auto bank = SoundFontWriter::Bank::standard();
        bank.presets.push_back (SoundFontWriter::Preset::tone (0, 64, "Test Sixty-Four", SoundFontWriter::Waveform::sine, 57));
        ASSERT_TRUE (product.writeBank (product.defaultBank().getFileName(), bank).existsAsFile());
    }

    /** The pitch of output 1 after one block with these changes and events. */
    double pitchAfter (TestParameterChanges& changes, TestEventList& events, int blockSize = 512)
    {
        Vst3Instance instance;

        if (! instance.startProcessing (48000.0, blockSize))
        {
            ADD_FAILURE() << "the component does not start";
            return 0.0;
        }

        EXPECT_EQ (instance.process (instance.maxBlockSize, &changes, &events), kResultTrue);
        instance.processUntil ((int) (0.5 * instance.sampleRate));

        const auto from = (int) (0.1 * instance.sampleRate), length = (int) (0.3 * instance.sampleRate);
        return SignalMeasures::frequency (instance.output.data() + from, length, instance.sampleRate);
    }

    static double pitchOf (int rootKey)     { return 440.0 * std::pow (2.0, (key - rootKey) / 12.0); }

    TestProductFolder product;
};

TEST_F (Vst3ProgramChangePlayback, AProgramChangeTakesEffectAtItsOffset)
{
    struct Case { const char* what; int part; double value; int programOffset; double hz; };
    const Case cases[] =
    {
        // what                                   part  value          offset        sounds
        { "part 3 at 0.5 plays program 64",       3,    0.5,           offset,       pitchOf (57) },
        { "part 1 at 4/127 plays program 4",      1,    4.0 / 127.0,   offset,       pitchOf (67) },
        { "after the note: the note keeps 0",     1,    4.0 / 127.0,   offset + 64,  pitchOf (69) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;
        changes.queue (programOfPart (c.part)).point (c.programOffset, c.value);
        TestEventList events;
        events.noteOn (c.part - 1, key, offset);

        EXPECT_NEAR (pitchAfter (changes, events), c.hz, 0.5);
    }
}

TEST_F (Vst3ProgramChangePlayback, EmulatedControllersThenProgramChangeThenHostEventsAtOneOffset)
{
    // Bank select MSB 121, LSB 1 and program 4 pick the variation "Test
    // Square Var"; the bank select only counts when it comes before the
    // program change, and the program change only when it comes before the
    // note. The host lists the program queue first: the emulated controllers
    // still come before it.
    Vst::ParamID bankMsb = Vst::kNoParamId, bankLsb = Vst::kNoParamId;

    {
        const Vst3Instance probe;
        bankMsb = probe.emulationParameter (0, 0);
        bankLsb = probe.emulationParameter (0, 32);
    }

    ASSERT_NE (bankMsb, Vst::kNoParamId);
    ASSERT_NE (bankLsb, Vst::kNoParamId);

    TestParameterChanges changes;
    changes.queue (programOfPart (1)).point (offset, 4.0 / 127.0);
    changes.queue (bankMsb).point (offset, 121.5 / 128.0);
    changes.queue (bankLsb).point (offset, 1.5 / 128.0);
    TestEventList events;
    events.noteOn (0, key, offset);

    EXPECT_NEAR (pitchAfter (changes, events), pitchOf (73), 0.5);
}

TEST_F (Vst3ProgramChangePlayback, TheHostsBankSelectAtTheProgramsOffsetChoosesItsBank)
{
    // The host sends bank select MSB 121, LSB 1 as events and program 4
    // through part 1's parameter, all at one offset with the note: the
    // variation "Test Square Var" plays, not the bank's program 4. Where
    // the parameter has two points at that offset, both follow the bank
    // select, in their own order: the last one plays.
    struct Case { const char* what; std::vector<int> programs; };
    const Case cases[] =
    {
        { "one program change",                         { 4 } },
        { "program 64, then program 4 at one offset",   { 64, 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;
        auto& programs = changes.queue (programOfPart (1));

        for (const auto program : c.programs)
            programs.point (offset, program / 127.0);

        TestEventList events;
        events.events = { hostController (offset, 0, 0, 121), hostController (offset, 0, 32, 1) };
        events.noteOn (0, key, offset);

        EXPECT_NEAR (pitchAfter (changes, events), pitchOf (73), 0.5);
    }
}

TEST_F (Vst3ProgramChangePlayback, ProgramChangesPlacedBehindTheHostsBankSelectPlayInTheirOwnBlockOnly)
{
    // Blocks of 64 frames, each with the host's bank select and part 1's
    // program 4 at its start, more of them than one block's program changes
    // may number. After the first and after the last, a block sets program
    // 64 and the host's own controllers stand in front of its note: the note
    // plays program 64, no program change of an earlier block comes back.
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 64));

    const auto placeProgram4 = [&instance]
    {
        TestParameterChanges changes;
        changes.queue (programOfPart (1)).point (0, 4.0 / 127.0);
        TestEventList events;
        events.events = { hostController (0, 0, 0, 121), hostController (0, 0, 32, 0) };
        return instance.process (64, &changes, &events);
    };

    const auto pitchOfANoteOnProgram64 = [&instance]
    {
        TestParameterChanges changes;
        changes.queue (programOfPart (1)).point (0, 64.0 / 127.0);
        TestEventList events;
        events.events = { hostController (0, 0, 7, 100), hostController (0, 0, 10, 64) };
        events.noteOn (0, key, 32);
        EXPECT_EQ (instance.process (64, &changes, &events), kResultTrue);

        const auto from = instance.output.size() + (size_t) (0.1 * instance.sampleRate);
        const auto length = (int) (0.3 * instance.sampleRate);
        instance.processUntil ((int) from + length);
        const auto hz = SignalMeasures::frequency (instance.output.data() + from, length, instance.sampleRate);

        Vst::Event off {};
        off.type = Vst::Event::kNoteOffEvent;
        off.noteOff = { 0, (int16) key, 0.0f, -1, 0.0f };
        TestEventList release;
        release.events = { off };
        EXPECT_EQ (instance.process (64, nullptr, &release), kResultTrue);
        return hz;
    };

    ASSERT_EQ (placeProgram4(), kResultTrue);
    ASSERT_NEAR (pitchOfANoteOnProgram64(), pitchOf (57), 0.5) << "after one block with a placed program change";

    for (int block = 0; block < ParameterMidiEventList::capacity + 100; ++block)
        ASSERT_EQ (placeProgram4(), kResultTrue) << "block " << block;

    EXPECT_NEAR (pitchOfANoteOnProgram64(), pitchOf (57), 0.5) << "after " << ParameterMidiEventList::capacity + 101 << " of them";
}

TEST_F (Vst3ProgramChangePlayback, AProgramChangeInAFlushCallPlaysInTheNextBlock)
{
    // Hosts flush parameters with a call of no samples and no buses; the
    // key shift moved in the same call is applied too.
    Vst::ParamID keyShift = Vst::kNoParamId;

    {
        const Vst3Instance probe;
        keyShift = probe.parameterId ("Key Shift");
    }

    ASSERT_NE (keyShift, Vst::kNoParamId);

    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing());

    TestParameterChanges flushed;
    flushed.queue (programOfPart (1)).point (0, 4.0 / 127.0);
    flushed.queue (keyShift).point (0, 36.0 / 48.0);          // +12 on -24..24
    EXPECT_EQ (instance.flush (&flushed), kResultTrue);

    TestEventList events;
    events.noteOn (0, key, offset);
    EXPECT_EQ (instance.process (instance.maxBlockSize, nullptr, &events), kResultTrue);
    instance.processUntil ((int) (0.5 * instance.sampleRate));

    const auto from = (int) (0.1 * instance.sampleRate), length = (int) (0.3 * instance.sampleRate);
    EXPECT_NEAR (SignalMeasures::frequency (instance.output.data() + from, length, instance.sampleRate), 2.0 * pitchOf (67), 1.0);
}

TEST_F (Vst3ProgramChangePlayback, ANegativeOffsetPlaysAtTheBlockStartOnEveryPath)
{
    // A host parameter of the part equaliser sends the processor down its
    // merging path; without one the host's MIDI goes to the engine as it is.
    Vst::ParamID eqBass = Vst::kNoParamId;

    {
        const Vst3Instance probe;
        eqBass = probe.parameterId ("Part 1 EQ Bass");
    }

    ASSERT_NE (eqBass, Vst::kNoParamId);

    struct Case { const char* what; bool programAtMinus5, noteAtMinus5, equaliser; double hz; };
    const Case cases[] =
    {
        // what                                          program  note   eq      sounds
        { "program change at -5, alone",                 true,    false, false,  pitchOf (67) },
        { "program change at -5, with the equaliser",    true,    false, true,   pitchOf (67) },
        { "note at -5, alone",                           false,   true,  false,  pitchOf (69) },
        { "note at -5, with the equaliser",              false,   true,  true,   pitchOf (69) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;

        if (c.programAtMinus5)
            changes.queue (programOfPart (1)).point (-5, 4.0 / 127.0);

        if (c.equaliser)
            changes.queue (eqBass).point (0, 16.0 / 24.0);       // 68 on 52..76

        TestEventList events;
        events.noteOn (0, key, c.noteAtMinus5 ? -5 : offset);

        EXPECT_NEAR (pitchAfter (changes, events), c.hz, 0.5);
    }
}

TEST_F (Vst3ProgramChangePlayback, AProgramFromAFlushCallYieldsToALaterRestoreAndOutlastsADeactivation)
{
    // Part 1's program 4 in a flush call, played at once. A state restored
    // after it brings back program 0; a stop after it does not lose it: the
    // next block plays program 4 (key 69 at the pitch of root key 67).
    struct Case
    {
        const char* what;
        std::function<void (Vst3Instance&, const std::vector<char>&)> between;
        double pitch;
    };

    const Case cases[] =
    {
        { "a state restored",
          [] (Vst3Instance& i, const std::vector<char>& saved) { EXPECT_EQ (i.restore (saved), kResultOk); },
          pitchOf (69) },

        { "deactivated and activated again",
          [] (Vst3Instance& i, const std::vector<char>&)
          {
              i.processor->setProcessing (false);
              EXPECT_EQ (i.component->setActive (false), kResultOk);
              EXPECT_EQ (i.component->setActive (true), kResultOk);
              i.processor->setProcessing (true);
          },
          pitchOf (67) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing());
        const auto saved = instance.componentState();

        TestParameterChanges flushed;
        flushed.queue (programOfPart (1)).point (0, 4.0 / 127.0);
        EXPECT_EQ (instance.flush (&flushed), kResultTrue);

        c.between (instance, saved);

        TestEventList events;
        events.noteOn (0, key, offset);
        EXPECT_EQ (instance.process (instance.maxBlockSize, nullptr, &events), kResultTrue);
        instance.processUntil ((int) (0.5 * instance.sampleRate));

        const auto from = (int) (0.1 * instance.sampleRate), length = (int) (0.3 * instance.sampleRate);
        EXPECT_NEAR (SignalMeasures::frequency (instance.output.data() + from, length, instance.sampleRate), c.pitch, 0.5);
    }
}

TEST_F (Vst3ProgramChangePlayback, AControllerChaseAtTheBlockStartPlaysWholeBeforeTheHostsNotes)
{
    // A song's first tick, or a host's chase at play start: eight controllers
    // on every channel and part 1's program 4 at sample 0, the note at 40.
    // However many messages that makes for one block, the note plays the new
    // program (key 69 sounds at the pitch of root key 67).
    const int chase[] = { 0, 32, 7, 10, 11, 91, 93, 1 };
    const int chaseValues[] = { 0, 0, 100, 64, 127, 40, 0, 0 };

    struct Case { const char* what; int channels, blockSize; };
    const Case cases[] =
    {
        { "15 channels, 512 frames (121 points)",   15,  512 },
        { "16 channels, 512 frames (129 points)",   16,  512 },
        { "8 channels, 64 frames (65 points)",       8,   64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestParameterChanges changes;

        for (int channel = 0; channel < c.channels; ++channel)
            for (size_t i = 0; i < std::size (chase); ++i)
                changes.queue (Vst3Ids::midiControllerParamBase + (Vst::ParamID) (channel * Vst3Ids::controllersPerChannel + chase[i]))
                       .point (0, chaseValues[i] / 127.0);

        changes.queue (programOfPart (1)).point (0, 4.0 / 127.0);
        TestEventList events;
        events.noteOn (0, key, 40);

        EXPECT_NEAR (pitchAfter (changes, events, c.blockSize), pitchOf (67), 0.5);
    }
}

TEST_F (Vst3ProgramChangePlayback, ABurstBeyondAnyBlocksShareReachesEveryChannelBeforeItsNotes)
{
    // Every channel gets its volume, the chase controllers, bank select and
    // program 4 at sample 0 (160 messages), then a note at sample 8. Only
    // the channel under test is audible: a volume or program change arriving
    // late lets another channel sound, or the note play program 0.
    for (const auto probe : { 0, 8, 15 })
    {
        SCOPED_TRACE ("channel " + std::to_string (probe + 1));
        TestParameterChanges changes;
        TestEventList events;

        for (int channel = 0; channel < 16; ++channel)
        {
            const auto controller = [&] (int number) -> auto&
            {
                return changes.queue (Vst3Ids::midiControllerParamBase + (Vst::ParamID) (channel * Vst3Ids::controllersPerChannel + number));
            };

            controller (7).point (0, channel == probe ? 1.0 : 0.0);

            for (const auto number : { 10, 11, 91, 93, 1, 71, 0, 32 })
                controller (number).point (0, number == 11 ? 1.0 : 0.0);

            changes.queue (programOfPart (channel + 1)).point (0, 4.0 / 127.0);
            events.noteOn (channel, key, 8);
        }

        EXPECT_NEAR (pitchAfter (changes, events), pitchOf (67), 0.5);
    }
}

TEST_F (Vst3ProgramChangePlayback, InARefusedBlockAProgramAtANotesOffsetComesFirst)
{
    // A block of 1,024 frames where 512 were announced: refused, its part 1
    // program point and its note-on play at once, in time order, the
    // program first at one offset, as in a block that plays.
    struct Case { const char* what; int programOffset; double hz; };
    const Case cases[] =
    {
        { "at the note's offset: program 4",      600,    pitchOf (67) },
        { "after the note: the note keeps 0",     601,    pitchOf (69) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        TestParameterChanges changes;
        changes.queue (programOfPart (1)).point (c.programOffset, 4.0 / 127.0);
        // The host's list starts earlier than the program point (a key of
        // part 6 let go at 0), as a block's list does.
        TestEventList events;
        events.noteOn (5, 40, 0, 0.0f);
        events.noteOn (0, key, 600);

        EXPECT_EQ (instance.processUnannounced (1024, &changes, &events), kInvalidArgument);

        instance.processUntil ((int) (0.5 * instance.sampleRate));
        const auto from = (int) (0.1 * instance.sampleRate), length = (int) (0.3 * instance.sampleRate);
        EXPECT_NEAR (SignalMeasures::frequency (instance.output.data() + from, length, instance.sampleRate), c.hz, 0.5);
    }
}
