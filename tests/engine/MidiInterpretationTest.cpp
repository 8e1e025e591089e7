/*
 * Tests how the engine reads MIDI: each test builds messages with MidiSequence, renders them
 * through a RunningEngine, and then checks one of three things: the part state the engine
 * publishes, what FluidSynth holds for a channel as read through FluidProbe, or audio captured
 * from one part and measured with SignalMeasures. The MidiInterpretation fixture starts every test
 * with a fresh engine. Its restart() builds a new one between table cases, so no case inherits
 * state from the one before. play() renders one engine pass per block and appends the part's dry
 * pair and raw effect sends to a Capture. Capture then reports level, balance and pitch, which
 * tests compare against an unedited rendering or against expected numbers.
 */
#include "support/FluidProbe.h"
#include "support/MidiSequence.h"
#include "support/RunningEngine.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace SignalMeasures;

namespace
{
    /** An int or bool field of a part, read as an int. */
    struct Field
    {
        // Each constructor sets exactly one of the two member pointers and leaves the other null.
        // This lets a single table column hold int fields and bool fields of PartState side by
        // side.
        Field (int PartState::* f) : number (f) {}
        Field (bool PartState::* f) : flag (f) {}

        // Reads through whichever pointer the constructor set; a bool field comes back as 0 or 1,
        // so it compares with an int expectation such as the portamento flag's 1.
        int of (const PartState& p) const   { return number != nullptr ? p.*number : (p.*flag ? 1 : 0); }

        // Set only when the Field was built from an int member; otherwise null, which tells of()
        // to use flag.
        int PartState::* number = nullptr;
        bool PartState::* flag = nullptr;
    };

    /** The key's pitch in a zone whose root key sounds 440 Hz. */
    double pitchOf (int key, int rootKey)       { return 440.0 * std::pow (2.0, (key - rootKey) / 12.0); }

    /** What one part made: its dry stereo output and its raw effect sends. */
    struct Capture
    {
        // All four grow by exactly one pass per rendered block in play(), so they always share a
        // length and index i is the same sample in each.
        std::vector<float> left, right, reverbSend, chorusSend;

        // Copies samples [from, from + length) of all four vectors. The caller must keep from +
        // length within the capture, because the iterators are not checked.
        Capture slice (size_t from, size_t length) const
        {
            // Captures from and length by value and converts them to signed iterator offsets; the
            // same cut is applied to each vector.
            auto part = [=] (const std::vector<float>& v) { return std::vector<float> (v.begin() + (long) from, v.begin() + (long) (from + length)); };
            return { part (left), part (right), part (reverbSend), part (chorusSend) };
        }

        /** Of both sides together, so that a sound panned hard shows too. */
        double frequency (double rate) const
        {
            // Sized from left alone, which is correct because play() keeps right the same length.
            std::vector<float> sum (left.size());

            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] = left[i] + right[i];

            // Measuring the sum means a sound panned fully to one side still has its whole signal
            // in the buffer.
            return SignalMeasures::frequency (sum.data(), (int) sum.size(), rate);
        }

        // Combines the two RMS values as sqrt(l² + r²): a centred signal with RMS 0.1 per side
        // gives about 0.141. Silence gives exactly 0.0, which the silencing tests compare with
        // EXPECT_EQ.
        double level() const    { return std::hypot (rms (left.data(), (int) left.size()), rms (right.data(), (int) right.size())); }

        /** -1 = left only, 0 = centre, 1 = right only. */
        double balance() const
        {
            // With l = 0.3 and r = 0.1 the result is (0.1 - 0.3) / 0.4 = -0.5. On silence both are
            // zero and the quotient is not a number, so callers only ask for balance where sound
            // is expected.
            const auto l = rms (left.data(), (int) left.size()), r = rms (right.data(), (int) right.size());
            return (r - l) / (r + l);
        }
    };

    // Interval in cents from reference to hz: 880 against 440 gives 1200. Tables use it with
    // master-tune values in tenths of a hertz, such as 4657 against 4400.
    double centsBetween (double hz, double reference)   { return 1200.0 * std::log2 (hz / reference); }

    // Turns a braced key list into a vector<int>, so held ({}) gives an empty vector that compares
    // directly with what heldKeys returns.
    std::vector<int> held (std::initializer_list<int> keys)     { return keys; }
}

//==============================================================================
class MidiInterpretation : public ::testing::Test
{
protected:
    // Built when the fixture is constructed. Every TEST_F therefore starts on its own engine
    // without calling restart().
    std::unique_ptr<RunningEngine> running = std::make_unique<RunningEngine>();
    FluidProbe fluid;

    // The engine object inside the running harness; tests read its public atomics, settings words
    // and arrays directly.
    SoundEngine& engine()           { return running->engine; }
    // The raw FluidSynth handle that every FluidProbe query and every direct fluid_synth_set_gen
    // call goes through.
    fluid_synth_t* synth()          { return running->engine.synth; }
    double rate() const             { return running->sampleRate(); }
    // Returns a copy of the part's published state for a 0-based index, so a snapshot does not
    // change when later messages arrive.
    PartState part (int index)      { return running->engine.getPartState (index); }

    // Gives a table case the same starting point as a new test.
    void restart()
    {
        // Resetting first destroys the old engine before the new one is constructed, so two
        // engines never exist at the same time.
        running.reset();
        running = std::make_unique<RunningEngine>();
    }

    /** Renders one block with these messages. */
    void send (const juce::MidiBuffer& midi, int frames = 512)     { running->render (frames, midi); }

    /** Renders blocks of one pass each, the first with these messages, and
        keeps what the part (0..15) made in them. */
    Capture play (const juce::MidiBuffer& midi, int part, double seconds = 0.5)
    {
        // Filled pass by pass; every vector ends up blocks × passFrames long.
        Capture c;
        // Rounds up to whole passes, so the capture is never shorter than the requested seconds
        // and may run up to one pass longer.
        const auto blocks = (int) std::ceil (seconds * rate() / SoundEngine::passFrames);
        // Appends exactly one pass of samples from the engine's buffer, which is valid only until
        // the next render.
        auto keep = [] (std::vector<float>& to, const float* from) { to.insert (to.end(), from, from + SoundEngine::passFrames); };

        for (int b = 0; b < blocks; ++b)
        {
            // The messages go only with the first block; each later block is an empty buffer of
            // one pass, so the engine's buffers hold exactly that pass when it is copied.
            send (b == 0 ? midi : juce::MidiBuffer(), SoundEngine::passFrames);
            // Dry outputs sit in pairs: left at 2 × part and right at 2 × part + 1, so part 10
            // (index 9) uses 18 and 19.
            keep (c.left, engine().dryBuffers[(size_t) (2 * part)]);
            keep (c.right, engine().dryBuffers[(size_t) (2 * part + 1)]);
            // Send storage is one flat array of pass-sized slots, reverb in slot 2 × part and
            // chorus in slot 2 × part + 1. For index 9, reverb starts at 18 × passFrames and
            // chorus at 19 × passFrames.
            keep (c.reverbSend, engine().sendStorage.data() + 2 * part * SoundEngine::passFrames);
            keep (c.chorusSend, engine().sendStorage.data() + (2 * part + 1) * SoundEngine::passFrames);
        }

        return c;
    }

    /** The pitch once the note has settled: 0.1 s to 0.4 s. */
    double pitch (const Capture& c) const
    {
        // Cuts 0.3 s starting at 0.1 s, i.e. 0.1 s to 0.4 s, so the capture must last at least 0.4
        // s. The drum strikes capture exactly 0.4 s, and play's rounding up keeps that enough.
        return c.slice ((size_t) (0.1 * rate()), (size_t) (0.3 * rate())).frequency (rate());
    }

    // A snapshot of all parts that the tests compare, field by field through ==, with a snapshot
    // taken later.
    std::array<PartState, SoundEngine::numParts> allParts()
    {
        // Filled in order of part index, so element 2 is part 3.
        std::array<PartState, SoundEngine::numParts> parts;

        for (int p = 0; p < SoundEngine::numParts; ++p)
            parts[(size_t) p] = part (p);

        return parts;
    }
};

//==============================================================================
TEST_F (MidiInterpretation, MessagesSetTheFieldsOfTheirChannelsPartOnly)
{
    // Part 3 throughout, so that a message landing on the wrong part shows.
    struct Case { const char* what; MidiSequence midi; Field field; int expected; };
    // The expected values fix the ranges the engine keeps: bend range at most 24 (30 gives 24),
    // coarse 16 to 112 (10 gives 16, 127 gives 112), fine 14 to 114 when CC6 arrives alone, and EQ
    // bass and treble 52 to 76. CC38 alone under NRPN 88/34 leaves bass at 64. The RPN 1 CC6 64
    // with CC38 82 case reads 65, which shows that the lower byte counts once both bytes are
    // present.
    const Case cases[] = {
        { "CC7",                            MidiSequence().cc (3, 7, 90),                              &PartState::level,          90 },
        { "CC10",                           MidiSequence().cc (3, 10, 20),                             &PartState::pan,            20 },
        { "CC91",                           MidiSequence().cc (3, 91, 100),                            &PartState::reverb,         100 },
        { "CC93",                           MidiSequence().cc (3, 93, 70),                             &PartState::chorus,         70 },
        { "CC5",                            MidiSequence().cc (3, 5, 99),                              &PartState::portamentoTime, 99 },
        { "CC65 64",                        MidiSequence().cc (3, 65, 64),                             &PartState::portamento,     1 },
        { "CC65 63",                        MidiSequence().cc (3, 65, 127).cc (3, 65, 63),             &PartState::portamento,     0 },
        { "CC71",                           MidiSequence().cc (3, 71, 10),                             &PartState::resonance,      10 },
        { "CC72",                           MidiSequence().cc (3, 72, 20),                             &PartState::release,        20 },
        { "CC73",                           MidiSequence().cc (3, 73, 30),                             &PartState::attack,         30 },
        { "CC74",                           MidiSequence().cc (3, 74, 40),                             &PartState::cutoff,         40 },
        { "CC75",                           MidiSequence().cc (3, 75, 50),                             &PartState::decay,          50 },
        { "CC76",                           MidiSequence().cc (3, 76, 60),                             &PartState::vibratoRate,    60 },
        { "CC77",                           MidiSequence().cc (3, 77, 70),                             &PartState::vibratoDepth,   70 },
        { "CC78",                           MidiSequence().cc (3, 78, 80),                             &PartState::vibratoDelay,   80 },
        { "CC126",                          MidiSequence().cc (3, 126, 1),                             &PartState::mono,           1 },
        { "CC127 after CC126",              MidiSequence().cc (3, 126, 1).cc (3, 127, 0),             &PartState::mono,           0 },

        { "RPN 0 CC6 12",                   MidiSequence().rpn (3, 0, 12 << 7),                        &PartState::bendRange,      12 },
        { "RPN 0 CC6 30",                   MidiSequence().rpn (3, 0, 30 << 7),                        &PartState::bendRange,      24 },
        { "RPN 0 drops the cents of CC38",  MidiSequence().rpn (3, 0, (12 << 7) | 127),                &PartState::bendRange,      12 },
        { "RPN 1 CC6 72 alone",             MidiSequence().cc (3, 101, 0).cc (3, 100, 1).cc (3, 6, 72), &PartState::fine,          76 },
        { "RPN 1 CC6 0 alone",              MidiSequence().cc (3, 101, 0).cc (3, 100, 1).cc (3, 6, 0),  &PartState::fine,          14 },
        { "RPN 1 CC6 64 CC38 82",           MidiSequence().rpn (3, 1, 64 * 128 + 82),                  &PartState::fine,           65 },
        { "RPN 1 CC38 reuses the CC6",      MidiSequence().cc (3, 101, 0).cc (3, 100, 1).cc (3, 6, 64).cc (3, 38, 82).cc (3, 38, 0),
                                                                                                       &PartState::fine,           64 },
        { "RPN 2 CC6 10",                   MidiSequence().rpn (3, 2, 10 << 7),                        &PartState::coarse,         16 },
        { "RPN 2 CC6 70",                   MidiSequence().rpn (3, 2, (70 << 7) | 100),                &PartState::coarse,         70 },
        { "RPN 2 CC6 127",                  MidiSequence().rpn (3, 2, 127 << 7),                       &PartState::coarse,         112 },
        { "RPN 5 CC6 0 CC38 32",            MidiSequence().rpn (3, 5, 32),                             &PartState::modDepth,       18 },
        { "RPN 5 CC6 0 CC38 64",            MidiSequence().rpn (3, 5, 64),                             &PartState::modDepth,       37 },
        { "RPN 5 CC6 1 CC38 92",            MidiSequence().rpn (3, 5, 220),                            &PartState::modDepth,       127 },
        { "RPN 5 CC6 127 CC38 127",         MidiSequence().rpn (3, 5, 16383),                          &PartState::modDepth,       127 },
        { "a selection outlives data entry and program changes",
                                            MidiSequence().cc (3, 101, 0).cc (3, 100, 0).cc (3, 6, 5).program (3, 0).cc (3, 6, 7),
                                                                                                       &PartState::bendRange,      7 },
        { "data entry after the null selection",
                                            MidiSequence().rpn (3, 0, 12 << 7).cc (3, 6, 20).cc (3, 38, 5),
                                                                                                       &PartState::bendRange,      12 },
        { "an NRPN selection takes data entry from the RPN",
                                            MidiSequence().cc (3, 101, 0).cc (3, 100, 0).cc (3, 99, 1).cc (3, 6, 20),
                                                                                                       &PartState::bendRange,      2 },
        { "another RPN",                    MidiSequence().rpn (3, 3, 100 << 7),                       &PartState::bendRange,      2 },

        { "NRPN 88/32 64",                  MidiSequence().nrpn (3, 88, 32, 64),                       &PartState::eqOn,           1 },
        { "NRPN 88/32 63",                  MidiSequence().nrpn (3, 88, 32, 127).nrpn (3, 88, 32, 63), &PartState::eqOn,           0 },
        { "NRPN 88/34 100",                 MidiSequence().nrpn (3, 88, 34, 100),                      &PartState::eqBass,         76 },
        { "NRPN 88/34 0",                   MidiSequence().nrpn (3, 88, 34, 0),                        &PartState::eqBass,         52 },
        { "NRPN 88/39 60",                  MidiSequence().nrpn (3, 88, 39, 60),                       &PartState::eqMid,          60 },
        { "NRPN 88/36 127",                 MidiSequence().nrpn (3, 88, 36, 127),                      &PartState::eqTreble,       76 },
        { "NRPN 88/36 10",                  MidiSequence().nrpn (3, 88, 36, 10),                       &PartState::eqTreble,       52 },
        { "CC38 under NRPN 88/34",          MidiSequence().cc (3, 99, 88).cc (3, 98, 34).cc (3, 38, 100), &PartState::eqBass,      64 },
    };

    // Each case runs on a fresh engine, so a value set by an earlier case cannot pass for the one
    // being checked.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restart();
        // Taken after restart and before the messages, so it holds defaults against which
        // untouched parts are compared.
        const auto before = allParts();
        send (c.midi);
        const auto after = allParts();

        // Index 2 is part 3, the channel every case sends on.
        EXPECT_EQ (c.field.of (after[2]), c.expected);

        // Every other part must equal its snapshot as a whole, not just the field under test; any
        // stray write shows up.
        for (int p = 0; p < SoundEngine::numParts; ++p)
            if (p != 2)
                EXPECT_TRUE (after[(size_t) p] == before[(size_t) p]) << "part " << p + 1 << " changed";
    }
}

// Feeds every in-range value through the same 14-bit encoding a sender would use and expects the
// engine's decoding to return it unchanged.
TEST_F (MidiInterpretation, FineTuningAndModulationDepthSurviveTheSendersRpns)
{
    // The sending side rounds to even in double precision; every value in
    // range must come back as itself.
    for (int fine = 14; fine <= 114; ++fine)
    {
        // Each fine step is 8192 / 100 = 81.92 units around the centre 8192. Fine 14 sends 8192 -
        // 50 × 81.92 = 4096 and fine 114 sends 12288; jlimit would keep any result within 0 to
        // 16383.
        const auto value14 = juce::jlimit (0, 16383, (int) std::nearbyint ((fine - 64) * 81.92) + 8192);
        // A short 32-frame block is enough, because only the published part state is read.
        send (MidiSequence().rpn (1, 1, value14), 32);
        // ASSERT stops at the first value that fails to come back, and the streamed number shows
        // what was sent.
        ASSERT_EQ (part (0).fine, fine) << "sent as " << value14;
    }

    for (int depth = 0; depth <= 127; ++depth)
    {
        // Depth 127 gives 127 × 50 / 37 × 1.28 = 219.68, sent as 220, the same value that the
        // table above expects to read as 127. Depth 64 gives 110.7, sent as 111.
        const auto value14 = juce::jlimit (0, 16383, (int) std::nearbyint (depth * 50.0 / 37.0 * 1.28));
        send (MidiSequence().rpn (1, 5, value14), 32);
        ASSERT_EQ (part (0).modDepth, depth) << "sent as " << value14;
    }
}

//==============================================================================
TEST_F (MidiInterpretation, ControllersReachTheSynthesiserOrStayWithTheEngine)
{
    // Read back from FluidSynth's channel 1: the value it holds shows whether
    // a controller was passed on; the engine's own settings show as channel
    // generators, the wheel sensitivity and the channel mode.
    enum Query { controller, generator, wheelSensitivity, pitchBend, channelMode };
    // index means a controller number for controller queries and a generator number for generator
    // queries; the other query kinds ignore it.
    struct Case { const char* what; MidiSequence midi; Query query; int index; double expected; };

    // The generator numbers follow SoundFont 2: 6 vibrato LFO to pitch, 8 cut-off, 9 resonance, 23
    // vibrato delay, 24 vibrato rate, 34 attack, 36 decay, 38 release, 51 coarse tune, 52 fine
    // tune. The expected offsets work out to steps per controller value away from 64: attack 160
    // up and 80 down (100 gives 36 × 160 = 5760, 30 gives -34 × 80 = -2720); release and decay 80;
    // vibrato delay 60 (127 gives 3780); cut-off 60 (0 gives -3840); vibrato rate 20; resonance 3;
    // CC77 1.6 cents. CC74 "kept" reads FluidSynth's 64, not 0.
    const Case cases[] = {
        { "CC7 passed on",                  MidiSequence().cc (1, 7, 90),                      controller, 7,   90 },
        { "CC10 passed on",                 MidiSequence().cc (1, 10, 20),                     controller, 10,  20 },
        { "CC5 passed on",                  MidiSequence().cc (1, 5, 99),                      controller, 5,   99 },
        { "CC65 passed on",                 MidiSequence().cc (1, 65, 127),                    controller, 65,  127 },
        { "CC1 passed on",                  MidiSequence().cc (1, 1, 100),                     controller, 1,   100 },
        { "CC11 passed on",                 MidiSequence().cc (1, 11, 50),                     controller, 11,  50 },
        { "CC99 passed on",                 MidiSequence().cc (1, 99, 88),                     controller, 99,  88 },
        { "CC100 passed on",                MidiSequence().cc (1, 100, 5),                     controller, 100, 5 },
        { "CC121 passed on",                MidiSequence().cc (1, 11, 50).cc (1, 121, 0),      controller, 11,  127 },
        { "CC91 kept",                      MidiSequence().cc (1, 91, 100),                    controller, 91,  0 },
        { "CC93 kept",                      MidiSequence().cc (1, 93, 100),                    controller, 93,  0 },
        { "CC0 kept",                       MidiSequence().cc (1, 0, 120),                     controller, 0,   0 },
        { "CC32 kept",                      MidiSequence().cc (1, 32, 5),                      controller, 32,  0 },
        { "CC74 kept",                      MidiSequence().cc (1, 74, 10),                     controller, 74,  64 },
        { "CC126 kept",                     MidiSequence().cc (1, 126, 1),                     controller, 126, 0 },
        { "NRPN 88 data kept",              MidiSequence().nrpn (1, 88, 34, 100),              controller, 6,   0 },
        { "drum-note NRPN data kept",       MidiSequence().nrpn (1, 26, 38, 100),              controller, 6,   0 },
        { "other NRPN data passed on",      MidiSequence().nrpn (1, 1, 2, 33),                 controller, 6,   33 },
        { "RPN 0 data kept",                MidiSequence().rpn (1, 0, (12 << 7) | 5),          controller, 6,   0 },
        { "RPN 5 CC38 kept",                MidiSequence().rpn (1, 5, 5),                      controller, 38,  0 },
        { "other RPN data passed on",       MidiSequence().rpn (1, 3, 70 << 7),                controller, 6,   70 },
        { "stray data entry passed on",     MidiSequence().rpn (1, 0, 12 << 7).cc (1, 6, 40),  controller, 6,   40 },

        { "RPN 0",                          MidiSequence().rpn (1, 0, 12 << 7),                wheelSensitivity, 0, 12 },
        { "RPN 2",                          MidiSequence().rpn (1, 2, 71 << 7),                generator, 51, 7 },
        { "RPN 1",                          MidiSequence().rpn (1, 1, 72 << 7),                generator, 52, 12 },
        { "master tune from any channel",   MidiSequence().nrpn (5, 88, 113, 127),             generator, 52, centsBetween (4657, 4400) },
        { "master tune and fine tuning",    MidiSequence().nrpn (5, 88, 113, 0).rpn (1, 1, 72 << 7),
                                                                                               generator, 52, centsBetween (4153, 4400) + 12 },
        { "pitch bend",                     MidiSequence().pitchBend (1, 0x1234),              pitchBend, 0, 0x1234 },
        { "CC126",                          MidiSequence().cc (1, 126, 1),                     channelMode, 0, 3 },
        { "CC127",                          MidiSequence().cc (1, 126, 1).cc (1, 127, 0),      channelMode, 0, 2 },

        { "CC71",                           MidiSequence().cc (1, 71, 100),                    generator, 9,  108 },
        { "CC74",                           MidiSequence().cc (1, 74, 0),                      generator, 8,  -3840 },
        { "CC76",                           MidiSequence().cc (1, 76, 80),                     generator, 24, 320 },
        { "CC72 up",                        MidiSequence().cc (1, 72, 100),                    generator, 38, 2880 },
        { "CC75 down",                      MidiSequence().cc (1, 75, 30),                     generator, 36, -2720 },
        { "CC78 up",                        MidiSequence().cc (1, 78, 127),                    generator, 23, 3780 },
        { "CC73 up",                        MidiSequence().cc (1, 73, 100),                    generator, 34, 5760 },
        { "CC73 down",                      MidiSequence().cc (1, 73, 30),                     generator, 34, -2720 },
        // A note measures the offset against its own time: the test bank's
        // attack and release sit at the floor, so a shorter time adds nothing.
        { "CC73 down, then a note",         MidiSequence().cc (1, 73, 30).noteOn (1, 60),     generator, 34, 0 },
        { "CC73 up, then a note",           MidiSequence().cc (1, 73, 100).noteOn (1, 60),    generator, 34, 5760 },
        { "CC72 down, then a note",         MidiSequence().cc (1, 72, 0).noteOn (1, 60),      generator, 38, 0 },

        { "CC77",                           MidiSequence().cc (1, 77, 100),                    generator, 6, 57.6 },
        { "CC1",                            MidiSequence().cc (1, 1, 127),                     generator, 6, 50 },
        { "CC1 with RPN 5",                 MidiSequence().rpn (1, 5, 128).cc (1, 1, 127),     generator, 6, 100 },
        { "CC1 half with CC77",             MidiSequence().cc (1, 1, 64).cc (1, 77, 64),       generator, 6, 64.0 / 127.0 * 50.0 },
        // FluidSynth's own reset of all controllers clears every generator
        // offset of the channel, and with them the part's settings, which
        // the engine gives back; it also turns portamento off, as GM2 does,
        // and zeroes the portamento time, which the part keeps.
        { "CC121 turns portamento off",     MidiSequence().cc (1, 65, 127).cc (1, 121, 0),    controller, 65,  0 },
        { "CC121 keeps the portamento time", MidiSequence().cc (1, 5, 99).cc (1, 121, 0),     controller, 5,   99 },
        { "CC121 leaves the CC77 share",    MidiSequence().cc (1, 1, 127).cc (1, 77, 100).cc (1, 121, 0),
                                                                                               generator, 6, 57.6 },
        { "CC121 keeps the coarse tuning",  MidiSequence().rpn (1, 2, 71 << 7).cc (1, 121, 0), generator, 51, 7 },
        { "CC121 keeps the master tune",    MidiSequence().nrpn (1, 88, 113, 127).cc (1, 121, 0),
                                                                                               generator, 52, centsBetween (4657, 4400) },
        { "CC121 keeps the cut-off",        MidiSequence().cc (1, 74, 0).cc (1, 121, 0),      generator, 8, -3840 },
        { "CC126 keeps the coarse tuning",  MidiSequence().rpn (1, 2, 71 << 7).cc (1, 126, 1), generator, 51, 7 },
        { "a program change keeps the coarse tuning",
                                            MidiSequence().rpn (1, 2, 71 << 7).program (1, 4), generator, 51, 7 },
    };

    // Restarts per case, so each controller is checked against the synthesiser's own starting
    // values.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restart();
        send (c.midi);

        switch (c.query)
        {
            // expected is a double only to hold fractional generator values; controller-like
            // queries compare it as an int.
            case controller:        EXPECT_EQ (fluid.cc (synth(), 0, c.index), (int) c.expected); break;
            // The 0.01 tolerance allows for values that are not whole, such as 57.6 cents or 64 /
            // 127 × 50 ≈ 25.2.
            case generator:         EXPECT_NEAR (fluid.gen (synth(), 0, c.index), c.expected, 0.01); break;
            case wheelSensitivity:  EXPECT_EQ (fluid.pitchWheelSensitivity (synth(), 0), (int) c.expected); break;
            case pitchBend:         EXPECT_EQ (fluid.pitchBend (synth(), 0), (int) c.expected); break;
            case channelMode:       EXPECT_EQ (fluid.channelMode (synth(), 0), (int) c.expected); break;
        }
    }
}

// Plays key 69 after each case's messages and measures how many cents it sits from 440 Hz.
TEST_F (MidiInterpretation, TuningMessagesMoveThePitch)
{
    // Key 69 of part 1's sine sounds 440 Hz untouched. FluidSynth resolves
    // pitch to about a cent, and scales the wheel sensitivity by 1/128, so a
    // full bend over 12 semitones falls 10 cents short.
    struct Case { const char* what; MidiSequence midi; double cents, tolerance = 1.5; };
    // Key shift 76 is 76 - 64 = +12 semitones. Master tune is sent on channel 9 but moves part 1,
    // because it is global. The two bend cases are given wider tolerances (12 and 2.5 cents)
    // because of the synthesiser's resolution described above.
    const Case cases[] = {
        { "nothing",                        MidiSequence(),                                             0.0 },
        { "coarse +7",                      MidiSequence().rpn (1, 2, 71 << 7),                         700.0 },
        { "fine from CC6 72",               MidiSequence().cc (1, 101, 0).cc (1, 100, 1).cc (1, 6, 72), 12.0 },
        { "master tune 127",                MidiSequence().nrpn (9, 88, 113, 127),                      centsBetween (465.7, 440.0) },
        { "master tune 0",                  MidiSequence().nrpn (9, 88, 113, 0),                        centsBetween (415.3, 440.0) },
        { "key shift +12",                  MidiSequence().nrpn (9, 88, 114, 76),                       1200.0 },
        { "bend range 12, bend up",         MidiSequence().rpn (1, 0, 12 << 7).pitchBend (1, 16383),    1200.0, 12.0 },
        { "bend range 0, bend up",          MidiSequence().rpn (1, 0, 0).pitchBend (1, 16383),          0.0 },
        { "bend range 2, bend down",        MidiSequence().pitchBend (1, 0),                            -200.0, 2.5 },

        // A reset of all controllers closes the selection: the data entry
        // after it changes no range.
        { "RPN 0 open, reset, data 12, bend up",
          MidiSequence().cc (1, 101, 0).cc (1, 100, 0).cc (1, 6, 2).cc (1, 121, 0).cc (1, 6, 12).pitchBend (1, 16383), 200.0, 2.5 },
    };

    // A fresh engine per case keeps a key shift or master tune from one case out of the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restart();
        // Copied because noteOn appends to the sequence and the case is const.
        auto midi = c.midi;
        // The note goes in the same first block as the case's messages, after them; the pitch is
        // read once the note has settled.
        EXPECT_NEAR (centsBetween (pitch (play (midi.noteOn (1, 69), 0)), 440.0), c.cents, c.tolerance);
    }
}

//==============================================================================
TEST_F (MidiInterpretation, NotesStartAndStopTheKeysTheyMapTo)
{
    // Each block of a case is rendered in turn; then the held keys of one
    // channel are read from FluidSynth.
    struct Case { const char* what; std::vector<MidiSequence> blocks; int channel; std::vector<int> keys; };
    // Key shift values are offsets from 64: 76 is +12, 66 is +2 (60 sounds 62), 40 is -24. Value
    // 127 would be +63 but yields +24. Shifted keys clamp to 0 to 127, and a note-off reaches the
    // clamped key. Drum channel 10 (index 9) is never shifted. The last three cases show that
    // CC126 limits the part to one key at a time and CC127 lifts that.
    const Case cases[] = {
        { "a note",                                 { MidiSequence().noteOn (1, 60) },                                      0, held ({ 60 }) },
        { "key shift +12 on a melodic part",        { MidiSequence().nrpn (1, 88, 114, 76).noteOn (1, 57) },                0, held ({ 69 }) },
        { "key shift set on another channel",       { MidiSequence().nrpn (7, 88, 114, 76).noteOn (1, 57) },                0, held ({ 69 }) },
        { "key shift leaves the drum part",         { MidiSequence().nrpn (1, 88, 114, 76).noteOn (10, 50) },               9, held ({ 50 }) },
        { "key 120 + 12 clamps to 127",             { MidiSequence().nrpn (1, 88, 114, 76).noteOn (1, 120) },               0, held ({ 127 }) },
        { "the note-off of 120 finds 127",          { MidiSequence().nrpn (1, 88, 114, 76).noteOn (1, 120), MidiSequence().noteOff (1, 120) },
                                                                                                                            0, held ({}) },
        { "key 10 - 24 clamps to 0",                { MidiSequence().nrpn (1, 88, 114, 40).noteOn (1, 10) },                0, held ({ 0 }) },
        { "key shift +24 at most",                  { MidiSequence().nrpn (1, 88, 114, 127).noteOn (1, 60) },               0, held ({ 84 }) },
        { "a key-shift change releases melodic notes",
                                                    { MidiSequence().noteOn (1, 60).noteOn (2, 60), MidiSequence().nrpn (3, 88, 114, 66) },
                                                                                                                            0, held ({}) },
        { "... on every melodic part",              { MidiSequence().noteOn (1, 60).noteOn (2, 60), MidiSequence().nrpn (3, 88, 114, 66) },
                                                                                                                            1, held ({}) },
        { "... but not drum notes",                 { MidiSequence().noteOn (10, 50), MidiSequence().nrpn (3, 88, 114, 66) },   9, held ({ 50 }) },
        { "the same key shift again releases nothing",
                                                    { MidiSequence().nrpn (1, 88, 114, 66).noteOn (1, 60), MidiSequence().nrpn (1, 88, 114, 66) },
                                                                                                                            0, held ({ 62 }) },
        { "a tune change releases nothing",         { MidiSequence().noteOn (1, 60), MidiSequence().nrpn (1, 88, 113, 100) },  0, held ({ 60 }) },
        { "velocity 0 is a note-off",               { MidiSequence().noteOn (1, 60), MidiSequence().noteOn (1, 60, 0) },    0, held ({}) },
        { "a note-on of two bytes",                 { MidiSequence().raw ({ 0x90, 60 }) },                                  0, held ({}) },
        { "CC123 passed on",                        { MidiSequence().noteOn (1, 60), MidiSequence().cc (1, 123, 0) },       0, held ({}) },
        { "CC126 releases",                         { MidiSequence().noteOn (1, 60), MidiSequence().cc (1, 126, 1) },       0, held ({}) },
        { "CC127 releases",                         { MidiSequence().noteOn (1, 60), MidiSequence().cc (1, 127, 0) },       0, held ({}) },
        { "mono plays one key",                     { MidiSequence().cc (1, 126, 1).noteOn (1, 60).noteOn (1, 64) },        0, held ({ 64 }) },
        { "poly again plays both",                  { MidiSequence().cc (1, 126, 1).cc (1, 127, 0).noteOn (1, 60).noteOn (1, 64) },
                                                                                                                            0, held ({ 60, 64 }) },
        { "mono on one part only",                  { MidiSequence().cc (1, 126, 1).noteOn (2, 60).noteOn (2, 64) },        1, held ({ 60, 64 }) },
    };

    // Each case starts clean, because held keys from one case would show in the next case's read.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restart();

        // Each MidiSequence is its own rendered block, so cases with two blocks test what a later
        // block does to notes an earlier one started.
        for (const auto& block : c.blocks)
            send (block);

        // Sorted because the comparison must not depend on the order heldKeys reports the keys in.
        auto keys = fluid.heldKeys (synth(), c.channel);
        std::sort (keys.begin(), keys.end());
        EXPECT_EQ (keys, c.keys);
    }
}

// Writes a key shift straight into the packed system word, as another thread would, without
// sending any MIDI.
TEST_F (MidiInterpretation, AKeyShiftStoredInSystemWordTakesEffectAtTheNextBlock)
{
    // One melodic note and one drum note are held before the shift changes.
    send (MidiSequence().noteOn (1, 60).noteOn (10, 50));

    // A read-modify-write of the atomic word: unpack, change one field, repack. The other system
    // fields keep their values.
    auto system = SettingsWords::unpackSystem (engine().systemWord.load());
    system.keyShift = 5;
    engine().systemWord.store (SettingsWords::packSystem (system));

    // The next rendered block picks up the new shift: key 60 is released because the shift
    // changed, and the new key 70 sounds at 70 + 5 = 75.
    send (MidiSequence().noteOn (1, 70).noteOn (10, 52));
    EXPECT_EQ (fluid.heldKeys (synth(), 0), held ({ 75 })) << "60 released, 70 shifted";

    // Drum keys ignore the shift and are not released by the change, so both 50 and 52 stay held.
    auto drums = fluid.heldKeys (synth(), 9);
    std::sort (drums.begin(), drums.end());
    EXPECT_EQ (drums, held ({ 50, 52 }));
}

//==============================================================================
TEST_F (MidiInterpretation, ASilencedPartDropsNoteOns)
{
    // Parts are 1-based in the table and converted to the engine's 0-based arrays below.
    struct Case { const char* what; std::vector<int> muted, soloed; int part; bool plays; };
    const Case cases[] = {
        { "a muted part",                           { 1 },  {},     1,  false },
        { "beside a muted part",                    { 2 },  {},     1,  true },
        { "a part while another is soloed",         {},     { 2 },  1,  false },
        { "the drum part while another is soloed",  {},     { 2 },  10, false },
        { "the soloed part",                        {},     { 2 },  2,  true },
        { "one of two soloed parts",                {},     { 1, 2 }, 1, true },
        { "a soloed part that is muted",            { 1 },  { 1 },  1,  false },
    };

    // Mute and solo flags live on the engine and would carry across cases without the restart.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restart();

        // Set before any note is sent, so the note-on itself meets the silenced part.
        for (auto p : c.muted)  engine().muted[(size_t) p - 1] = true;
        for (auto p : c.soloed) engine().soloed[(size_t) p - 1] = true;

        const auto index = c.part - 1;
        // Part 10 is included to show that a soloed melodic part silences the drum part too.
        const auto capture = play (MidiSequence().noteOn (c.part, 50), index, 0.1);

        // A soloed part that is also muted counts as silenced: mute wins.
        EXPECT_EQ (engine().isPartSilenced (index), ! c.plays);
        EXPECT_EQ (fluid.voices (synth(), index).empty(), ! c.plays);
        // Activity is expected to hold 100 for the note, which is sent without a velocity
        // argument; a dropped note-on leaves it at 0.
        EXPECT_EQ (engine().activity[(size_t) index].load(), c.plays ? 100 : 0);

        // A silenced part must be exactly silent, not just quiet, hence EXPECT_EQ against 0.0.
        if (c.plays)
            EXPECT_GT (capture.level(), 0.01);
        else
            EXPECT_EQ (capture.level(), 0.0);
    }
}

// Starts a note, silences the part, and expects silence from the very next block onwards.
TEST_F (MidiInterpretation, APartIsCutAtTheFirstBlockThatSilencesIt)
{
    struct Case { const char* what; bool mute; };

    for (const auto& c : { Case { "muted", true }, Case { "another part soloed", false } })
    {
        SCOPED_TRACE (c.what);
        restart();
        // The note must be clearly audible first, or the silence afterwards would prove nothing.
        const auto before = play (MidiSequence().noteOn (1, 60), 0, 0.05);
        ASSERT_GT (before.level(), 0.01);

        (c.mute ? engine().muted[0] : engine().soloed[1]) = true;
        // The braces give an empty message buffer: only the flag changed between the two captures.
        const auto after = play ({}, 0, 0.05);

        EXPECT_EQ (after.level(), 0.0) << "silent from the block's first sample";
        // Silencing removes the voices outright rather than letting them run their releases.
        EXPECT_TRUE (fluid.voices (synth(), 0).empty());

        // Un-silencing brings nothing back.
        (c.mute ? engine().muted[0] : engine().soloed[1]) = false;
        // Once the flags are cleared the part would play again, but the cut voices do not come
        // back.
        EXPECT_EQ (play ({}, 0, 0.05).level(), 0.0);
    }
}

TEST_F (MidiInterpretation, WhatLetsGoRightBehindAllSoundOffLeavesTheCutAlone)
{
    // The synthesiser only marks voices to finish at all sound off, and acts
    // on that when it next renders one of its 64-frame blocks; whatever lets
    // keys go before then (all notes off, a key's note-off, the sustain or
    // sostenuto pedal let up) would turn them back into their releases,
    // seconds long on a pad. A render pass that takes only frames the
    // synthesiser had rendered already does not get there. A note started
    // after the cut is not cut: all notes off releases it as usual.
    const juce::File generalMidiBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    // Needs a pad program with a long release from the General MIDI bank; without the file there
    // is nothing to measure.
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    // The four ways a key can be let go right after all sound off.
    enum class LetGo { allNotesOff, noteOffs, pedalUp, sostenutoUp };
    struct Case { const char* what; bool padsHeld, noteAfterCut; int cutAt, letGoAt; LetGo letGo; };

    // Each case puts CC120 at cutAt and the let-go at letGoAt. In the second case they are 10
    // frames apart, still within the same 64-frame synthesiser block.
    for (const auto& c : { Case { "held pads, CC120 then CC123",                          true,  false, 0,  0,  LetGo::allNotesOff },
                           Case { "held pads, CC123 a few frames behind, same 64 frames", true,  false, 10, 20, LetGo::allNotesOff },
                           Case { "held pads, CC120 then their note-offs",                true,  false, 0,  0,  LetGo::noteOffs },
                           Case { "sustained pads, CC120 then the pedal let up",          true,  false, 0,  0,  LetGo::pedalUp },
                           Case { "pads held by sostenuto, CC120 then CC66 let up",       true,  false, 0,  0,  LetGo::sostenutoUp },
                           Case { "CC120, a note, then CC123",                            false, true,  0,  0,  LetGo::allNotesOff } })
    {
        SCOPED_TRACE (c.what);
        restart();
        ASSERT_EQ (engine().changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());

        // A four-key chord, so the cut has to catch several voices at once.
        constexpr int keys[] { 48, 60, 64, 67 };
        MidiSequence pads;
        // Program 88 of the bank, with the reverb and chorus sends set to 0.
        pads.program (1, 88).cc (1, 91, 0).cc (1, 93, 0);

        // Sustain goes down before the notes so that it holds every one of them.
        if (c.letGo == LetGo::pedalUp)
            pads.cc (1, 64, 127);

        // Only the case with a note after the cut starts no chord; its one note comes with the
        // cut.
        if (c.padsHeld)
            for (const auto key : keys)
                pads.noteOn (1, key);

        // Sostenuto holds the keys down when it is pressed, sustain all.
        if (c.letGo == LetGo::sostenutoUp)
            pads.cc (1, 66, 127);

        // For the two pedal cases the keys are released here, leaving only the pedal holding the
        // voices when the cut comes.
        if (c.letGo == LetGo::pedalUp || c.letGo == LetGo::sostenutoUp)
            for (const auto key : keys)
                pads.noteOff (1, key);

        // Half a second gets every voice well into its sustained sound before the cut.
        play (pads, 0, 0.5);

        MidiSequence cut;
        // CC120 at frame cutAt; any note after the cut follows at the same position, before the
        // let-go.
        cut.at (c.cutAt).cc (1, 120, 0);
        if (c.noteAfterCut)
            cut.noteOn (1, 72);

        // Moves the position to letGoAt, so the let-go message lands there.
        cut.at (c.letGoAt);

        switch (c.letGo)
        {
            case LetGo::allNotesOff:    cut.cc (1, 123, 0); break;
            case LetGo::noteOffs:       for (const auto key : keys) cut.noteOff (1, key); break;
            case LetGo::pedalUp:        cut.cc (1, 64, 0); break;
            case LetGo::sostenutoUp:    cut.cc (1, 66, 0); break;
        }

        // Silent from the synthesiser's next 64-frame block on. The capture
        // keeps a block's last pass only: a block of several passes is
        // judged from the next block.
        const auto after = play (cut, 0, 0.5);
        // With the let-go at frame 0, silence is required from the end of the first synthesiser
        // block. With the let-go later, it is required from the second pass on.
        const auto from = (size_t) (c.letGoAt > 0 ? SoundEngine::passFrames : SoundEngine::synthBlockFrames);
        // Everything in the capture after that point must be silent, apart from the case with a
        // note after the cut.
        const auto rest = after.slice (from, after.left.size() - from);

        if (c.noteAfterCut)
        {
            // The note started after the cut is released by CC123 as usual and still rings.
            EXPECT_GT (rest.level(), 0.001) << "the note rings out its release";
        }
        else
        {
            // Exactly zero, and no voice left on channel 1: none of the let-go messages turned the
            // cut voices back into releases.
            EXPECT_EQ (rest.level(), 0.0);
            EXPECT_TRUE (fluid.voices (synth(), 0).empty());
        }
    }
}

// Runs once with a note-off sent while muted and once without, since both must end with no key
// held.
TEST_F (MidiInterpretation, ASilencedPartLetsGoOfItsHeldKeysAndStillTakesItsNoteOffs)
{
    // A mono part remembers the keys still down: when the newest is let go,
    // FluidSynth plays the previous one again. Muting lets go of the keys
    // held then, and a note-off that arrives while the part is muted still
    // reaches the synthesiser: either way, letting go of 64 after the mute
    // brings nothing back. (The note-off of 64 is the one the synthesiser
    // sees last; a mono part's key 60 would otherwise still be held.)
    for (const bool sendNoteOff : { true, false })
    {
        SCOPED_TRACE (sendNoteOff ? "note-off sent while muted" : "note-off never sent");
        restart();
        // Part 1 switched to one key at a time (CC126) before key 60 goes down.
        send (MidiSequence().cc (1, 126, 1).noteOn (1, 60));
        EXPECT_EQ (fluid.heldKeys (synth(), 0), held ({ 60 }));

        // Muting alone must release 60 within the next block, whether or not its note-off arrives.
        engine().muted[0] = true;
        send (sendNoteOff ? MidiSequence().noteOff (1, 60) : MidiSequence());
        EXPECT_EQ (fluid.heldKeys (synth(), 0), held ({}));

        engine().muted[0] = false;
        // After unmuting, 64 is the only key held: key 60 is not waiting underneath it.
        send (MidiSequence().noteOn (1, 64));
        EXPECT_EQ (fluid.heldKeys (synth(), 0), held ({ 64 }));
        send (MidiSequence().noteOff (1, 64));

        // Releasing 64 leaves nothing held; a key 60 still remembered by the mono part would sound
        // again here.
        EXPECT_EQ (fluid.heldKeys (synth(), 0), held ({}));
    }
}

// Activity is a per-part maximum: a note-off does not lower it, and only an outside reset clears
// it.
TEST_F (MidiInterpretation, ActivityKeepsTheHighestVelocityUntilTaken)
{
    // Part 3 gets velocities 40, 90 and 60, and key 62 (the 90) is released again; the drum note
    // gives 127 on part 10.
    send (MidiSequence().noteOn (3, 60, 40).noteOn (3, 62, 90).noteOn (3, 64, 60).noteOff (3, 62).noteOn (10, 50, 127));
    // 90 remains even though its key was let go within the same block.
    EXPECT_EQ (engine().activity[2].load(), 90);
    EXPECT_EQ (engine().activity[9].load(), 127);
    // Part 1 got no notes, so it stays at 0.
    EXPECT_EQ (engine().activity[0].load(), 0);

    // Stands in for the reader clearing the value, the only thing that lowers it.
    engine().activity[2] = 0;   // the editor took it
    send (MidiSequence().noteOn (3, 65, 30));
    // With the maximum cleared, a softer note (30) registers again.
    EXPECT_EQ (engine().activity[2].load(), 30);
}

//==============================================================================
TEST_F (MidiInterpretation, BankSelectWaitsForAProgramChange)
{
    // Key 57 tells the preset apart: sine 220 Hz, Test Square 246.94 Hz,
    // Test Square Var 174.61 Hz, kit 0's tom 440 Hz, kit 25's square tom 880 Hz.
    struct Case { const char* what; MidiSequence midi; int part, msb, lsb, program; bool drum; double hz; };
    // The melodic default bank is MSB 121, LSB 0. Bank select alone changes nothing until a
    // program change. pitchOf gives the expected pitches: key 57 at root 67 is 440 × 2^(-10/12) ≈
    // 246.94 Hz, and at root 73 it is 2^(-16/12) × 440 ≈ 174.61 Hz. CC0 120 makes a part drum; on
    // part 10, CC0 0 keeps it drum and CC0 121 makes it melodic.
    const Case cases[] = {
        { "bank select alone",                  MidiSequence().cc (1, 0, 120).cc (1, 32, 0),                1,  121, 0, 0,  false, 220.0 },
        { "CC0 120, CC32 0, PC 16",             MidiSequence().bankProgram (1, 120, 0, 16),                1,  120, 0, 16, true,  440.0 },
        { "a program change alone",             MidiSequence().program (1, 4),                             1,  121, 0, 4,  false, pitchOf (57, 67) },
        { "a variation",                        MidiSequence().bankProgram (1, 121, 1, 4),                 1,  121, 1, 4,  false, pitchOf (57, 73) },
        { "the last bank select again",         MidiSequence().bankProgram (1, 120, 0, 0).program (1, 25), 1,  120, 0, 25, true,  880.0 },
        { "CC0 0 on the drum part",             MidiSequence().cc (10, 0, 0).program (10, 25),             10, 0,   0, 25, true,  880.0 },
        { "CC0 121 on the drum part",           MidiSequence().bankProgram (10, 121, 0, 0),                10, 121, 0, 0,  false, 220.0 },
    };

    // Fresh engine each time, because a pending bank select from one case would change the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restart();
        send (c.midi);

        const auto p = part (c.part - 1);
        EXPECT_EQ (p.bankMsb, c.msb);
        EXPECT_EQ (p.bankLsb, c.lsb);
        EXPECT_EQ (p.program, c.program);
        EXPECT_EQ (p.drum, c.drum);

        // Any program change, whether it makes a kit or a melodic sound, leaves every drum note at
        // its default.
        for (int k = 0; k < PartState::numDrumNotes; ++k)
            ASSERT_TRUE (p.drumNotes[(size_t) k] == p.defaultDrumNote (k)) << "note " << k;

        // The same key on the same part then tells by its pitch which preset actually plays.
        EXPECT_NEAR (pitch (play (MidiSequence().noteOn (c.part, 57), c.part - 1)), c.hz, 0.5);
    }
}

// Edits a key of the drum part, then sends a program change that must undo the edit.
TEST_F (MidiInterpretation, AProgramChangeUndoesDrumNoteEdits)
{
    // NRPN MSB 26 sets key 38's level to 0 and MSB 29 sets its reverb to 5.
    send (MidiSequence().nrpn (10, 26, 38, 0).nrpn (10, 29, 38, 5));
    // Guards that the edit took effect; otherwise the restore would show nothing.
    ASSERT_EQ (part (9).drumNotes[38].level, 0);

    send (MidiSequence().program (10, 0));
    const auto p = part (9);
    EXPECT_TRUE (p.drumNotes[38] == p.defaultDrumNote (38));
    // 127 is the kit default for this key, which the program change brought back.
    EXPECT_EQ (p.drumNotes[38].level, 127);
}

//==============================================================================
TEST_F (MidiInterpretation, DrumNoteNrpnsEditOneKeyOfADrumPart)
{
    // field points to the DrumNote member the NRPN should change; null means the NRPN changes
    // nothing.
    struct Case { int msb, value; int DrumNote::* field; int expected; };
    // MSB 24 coarse clamps to 16 to 112, MSB 25 fine to 14 to 114, and MSB 28 pan turns 0 into 1.
    // MSB 27 has no effect in this table: the part must stay exactly as it was.
    const Case cases[] = {
        { 24, 10,  &DrumNote::coarse, 16 },
        { 24, 120, &DrumNote::coarse, 112 },
        { 24, 70,  &DrumNote::coarse, 70 },
        { 25, 0,   &DrumNote::fine,   14 },
        { 25, 127, &DrumNote::fine,   114 },
        { 26, 0,   &DrumNote::level,  0 },
        { 26, 90,  &DrumNote::level,  90 },
        { 28, 0,   &DrumNote::pan,    1 },
        { 28, 127, &DrumNote::pan,    127 },
        { 29, 5,   &DrumNote::reverb, 5 },
        { 30, 77,  &DrumNote::chorus, 77 },
        { 27, 50,  nullptr,           0 },
    };

    // Each edit starts from a fresh engine, because the expected part is built from a
    // before-snapshot plus one field.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("NRPN " + std::to_string (c.msb) + "/38 = " + std::to_string (c.value));
        restart();
        const auto before = allParts();

        // The same message on a melodic part is ignored.
        send (MidiSequence().nrpn (10, c.msb, 38, c.value).nrpn (1, c.msb, 38, c.value));
        // Read after the edit, which went to part 10 and, ignored, to part 1.
        const auto drums = part (9);

        // The expected drum part is the snapshot with only key 38's one field replaced.
        auto expected = before[9];

        // For the MSB with no field, the expectation stays the plain snapshot.
        if (c.field != nullptr)
            expected.drumNotes[38].*c.field = c.expected;

        // Comparing whole parts shows any stray change, including one to another key.
        EXPECT_TRUE (drums == expected);
        // Part 1 is melodic, so the same NRPN must leave it untouched.
        EXPECT_TRUE (part (0) == before[0]);
    }
}

// Level follows the square of value / 127: 64 gives (64 / 127)² ≈ 0.254. Pan 1 is fully left (-1)
// and 127 fully right. Coarse 76 is +12 semitones (pitch ratio 2) and 52 is -12 (0.5). Fine 114 is
// +50 cents, a ratio of 2^(50 / 1200) ≈ 1.0293.
TEST_F (MidiInterpretation, ADrumKeyPlaysWithItsOwnLevelPanAndPitch)
{
    // Key 50 (kit 0's sine tom, 293.66 Hz) edited, against the same key
    // unedited: over its first 21 ms (a drum's attack is what is heard most)
    // and once it has settled. Key 52, struck next, must sound as it does
    // unedited.
    //
    // The onset checks catch voice edits that wait in FluidSynth's event
    // queue until its next API call: made after the key's first pass, that
    // pass would play as the kit made it.
    struct Case { int msb, value; double levelRatio, balance, pitchRatio; };
    // Level ratios compare RMS levels of edited against unedited renderings, so a value of 0 must
    // give silence.
    const Case cases[] = {
        { 26, 64,  std::pow (64.0 / 127.0, 2.0), 0.0, 1.0 },
        { 26, 32,  std::pow (32.0 / 127.0, 2.0), 0.0, 1.0 },
        { 26, 0,   0.0,                           0.0, 1.0 },
        { 28, 1,   1.0,                          -1.0, 1.0 },
        { 28, 127, 1.0,                           1.0, 1.0 },
        { 24, 76,  1.0,                           0.0, 2.0 },
        { 24, 52,  1.0,                           0.0, 0.5 },
        { 25, 114, 1.0,                           0.0, std::pow (2.0, 50.0 / 1200.0) },
        { 25, 14,  1.0,                           0.0, std::pow (2.0, -50.0 / 1200.0) },
    };

    // Returns the key's capture before CC120, which cuts the part after it so the next strike
    // starts with no voice left ringing.
    auto strike = [this] (int key)
    {
        // 0.4 s on part 10 (index 9), just long enough for the settled window up to 0.4 s.
        const auto c = play (MidiSequence().noteOn (10, key), 9, 0.4);
        send (MidiSequence().cc (10, 120, 0));
        return c;
    };

    // levelTolerance per window: looser over the onset, where the synthesiser's gain ramps are
    // still moving.
    struct Window { const char* name; size_t from, length; double levelTolerance; };
    // The onset window is two passes from the first sample; the settled window is 0.1 s to 0.4 s.
    const Window windows[] = {
        { "onset",   0,                            2 * (size_t) SoundEngine::passFrames, 0.03 },
        { "settled", (size_t) (0.1 * rate()),      (size_t) (0.3 * rate()),              0.01 },
    };

    // The unedited references come from the fixture's first engine, before the loop restarts.
    const auto plain50 = strike (50);
    const auto plain52 = strike (52);
    // pitchOf (50, 57) is 440 × 2^(-7/12) ≈ 293.66 Hz, the unedited tom.
    ASSERT_NEAR (pitch (plain50), pitchOf (50, 57), 0.1);
    ASSERT_NEAR (plain50.balance(), 0.0, 0.001);

    // Each case restarts, so only its own edit is present when key 50 is struck.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("NRPN " + std::to_string (c.msb) + "/50 = " + std::to_string (c.value));
        restart();
        // The edit travels in its own block, before the strike.
        send (MidiSequence().nrpn (10, c.msb, 50, c.value));
        const auto edited = strike (50);

        for (const auto& w : windows)
        {
            SCOPED_TRACE (w.name);
            const auto e = edited.slice (w.from, w.length);
            const auto p = plain50.slice (w.from, w.length);

            // Edited against unedited level in the same window; for the level-0 case the expected
            // ratio is 0.
            EXPECT_NEAR (e.level() / p.level(), c.levelRatio, w.levelTolerance);

            // Balance and pitch are only checked where the key sounds; silence has neither.
            if (c.levelRatio > 0.0)
            {
                EXPECT_NEAR (e.balance(), c.balance, 0.001);
                // The ratio of measured frequencies has to match the coarse or fine step to within
                // 0.005.
                EXPECT_NEAR (e.frequency (rate()) / p.frequency (rate()), c.pitchRatio, 0.005);
            }
        }

        // FluidSynth ramps a voice's gains over its first 64 frames from
        // those of the voice that last played in its slot.
        const auto rest = plain52.left.size() - 64;
        // Skips the first 64 frames and compares the rest, so the gain ramp carried over from key
        // 50's slot does not count.
        const auto other = strike (52).slice (64, rest);
        // Key 52 must not inherit the edit made to key 50.
        EXPECT_NEAR (other.level() / plain52.slice (64, rest).level(), 1.0, 0.001) << "key 52";
        EXPECT_NEAR (other.balance(), 0.0, 0.001) << "key 52";
        EXPECT_NEAR (pitch (other), pitch (plain52), 0.01) << "key 52";
    }
}

TEST_F (MidiInterpretation, ADrumKeySendsItsOwnReverbAndChorus)
{
    // The raw sends of part 10 scale with the note's own send levels, from
    // the note's first sample on, also where level, pan and pitch are left
    // as the kit made them. The onset checks matter for the reason given
    // with the level, pan and pitch edits above.
    auto strike = [this] (const MidiSequence& edits)
    {
        // Copied because noteOn appends to the sequence, and the edits come in as const.
        auto midi = edits;
        // 0.1 s on part 10 is enough to see both the onset and the peak of each send.
        return play (midi.noteOn (10, 50), 9, 0.1);
    };

    // Peak of the whole send capture, used as a ratio against the 127 reference.
    auto peakOf = [] (const std::vector<float>& v)   { return peak (v.data(), (int) v.size()); };
    // Index of the first sample that passes firstAbove's default threshold, used to line a send's
    // start up with the dry sound's.
    auto onset = [] (const std::vector<float>& v)    { return firstAbove (v.data(), (int) v.size()); };

    // Both sends at 127 give the reference that each case's peaks are divided by.
    const auto full = strike (MidiSequence().nrpn (10, 29, 50, 127).nrpn (10, 30, 50, 127));
    // Guards that the reference sends carry signal at all, so that the ratios mean something.
    ASSERT_GT (peakOf (full.reverbSend), 0.01f);
    ASSERT_GT (peakOf (full.chorusSend), 0.01f);

    struct Case { int reverb, chorus; };

    // 64/32 and 10/100 check that the two sends scale independently of each other.
    for (const auto& c : { Case { 127, 0 }, Case { 0, 127 }, Case { 64, 32 }, Case { 10, 100 } })
    {
        SCOPED_TRACE (std::to_string (c.reverb) + "/" + std::to_string (c.chorus));
        restart();
        const auto sent = strike (MidiSequence().nrpn (10, 29, 50, c.reverb).nrpn (10, 30, 50, c.chorus));

        // For example, reverb 64 should give a peak ratio of 64 / 127 ≈ 0.504.
        EXPECT_NEAR (peakOf (sent.reverbSend) / peakOf (full.reverbSend), c.reverb / 127.0, 0.005);
        EXPECT_NEAR (peakOf (sent.chorusSend) / peakOf (full.chorusSend), c.chorus / 127.0, 0.005);
        // The dry left channel must be sample-for-sample equal: send levels touch only the sends.
        EXPECT_EQ (sent.left, full.left) << "the dry sound stays";

        // A zero send has no onset, so the onset comparison is only made for a level above zero.
        if (c.reverb > 0)
            EXPECT_EQ (onset (sent.reverbSend), onset (sent.left)) << "reverb send starts with the note";

        if (c.chorus > 0)
            EXPECT_EQ (onset (sent.chorusSend), onset (sent.left)) << "chorus send starts with the note";
    }

    // Unedited keys send their kit defaults.
    restart();
    // No edits at all: the key plays with whatever the kit gives it.
    const auto kit = strike ({});
    // The default note for key 50 on the drum part holds the kit's reverb and chorus levels that
    // the ratios must match.
    const auto defaults = part (9).defaultDrumNote (50);
    EXPECT_NEAR (peakOf (kit.reverbSend) / peakOf (full.reverbSend), defaults.reverb / 127.0, 0.005);
    EXPECT_NEAR (peakOf (kit.chorusSend) / peakOf (full.chorusSend), defaults.chorus / 127.0, 0.005);
}

//==============================================================================
TEST_F (MidiInterpretation, PrivateNrpnsChangeTheEffectAndSystemWords)
{
    // Settings another thread stored: an NRPN changes its own fields only.
    EffectSettings storedEffects;
    // Every stored field differs from what the cases set, so a changed field and an untouched one
    // can be told apart.
    storedEffects.reverbOn = false;
    storedEffects.reverbType = 1;
    storedEffects.reverbTime = 20;
    storedEffects.chorusOn = false;
    storedEffects.chorusType = 3;
    storedEffects.chorusRate = 9;
    storedEffects.chorusDepth = 16;
    storedEffects.chorusFeedback = 16;
    storedEffects.chorusToReverb = 7;
    // The expectations below set masterVolume, masterTune and keyShift; the stored master tune is
    // 4500 and the key shift -3.
    const SystemSettings storedSystem { 100, 4500, -3 };

    using EffectsChange = void (*) (EffectSettings&);
    using SystemChange = void (*) (SystemSettings&);
    // Captureless lambdas convert to plain function pointers, so they can be stored in the table.
    const EffectsChange noEffects = [] (EffectSettings&) {};
    const SystemChange noSystem = [] (SystemSettings&) {};

    struct Case { int lsb, value; EffectsChange effects; SystemChange system; };
    // LSB 65 with a reverb type also sets a time (8 gives 50, 0 gives 44), while values 5 and 127
    // change nothing. LSB 81 values 4 and 5 set all five chorus fields; 6 changes nothing. Master
    // tune maps 0, 64, 96 and 127 to 4153, 4400, 4529 and 4657 tenths of a hertz. Key shift is
    // value - 64 capped at ±24: 0 gives -24, 100 gives +24 rather than +36, and 70 gives +6.
    const Case cases[] = {
        { 64, 64,  [] (EffectSettings& e) { e.reverbOn = true; },                          noSystem },
        { 64, 63,  noEffects,                                                              noSystem },
        { 65, 8,   [] (EffectSettings& e) { e.reverbType = 8; e.reverbTime = 50; },        noSystem },
        { 65, 0,   [] (EffectSettings& e) { e.reverbType = 0; e.reverbTime = 44; },        noSystem },
        { 65, 5,   noEffects,                                                              noSystem },
        { 65, 127, noEffects,                                                              noSystem },
        { 66, 99,  [] (EffectSettings& e) { e.reverbTime = 99; },                          noSystem },
        { 80, 127, [] (EffectSettings& e) { e.chorusOn = true; },                          noSystem },
        { 81, 4,   [] (EffectSettings& e) { e.chorusType = 4; e.chorusRate = 2; e.chorusDepth = 24; e.chorusFeedback = 64; e.chorusToReverb = 0; },
                                                                                           noSystem },
        { 81, 5,   [] (EffectSettings& e) { e.chorusType = 5; e.chorusRate = 1; e.chorusDepth = 5; e.chorusFeedback = 112; e.chorusToReverb = 0; },
                                                                                           noSystem },
        { 81, 6,   noEffects,                                                              noSystem },
        { 82, 10,  [] (EffectSettings& e) { e.chorusRate = 10; },                          noSystem },
        { 83, 11,  [] (EffectSettings& e) { e.chorusDepth = 11; },                         noSystem },
        { 84, 12,  [] (EffectSettings& e) { e.chorusFeedback = 12; },                      noSystem },
        { 85, 13,  [] (EffectSettings& e) { e.chorusToReverb = 13; },                      noSystem },
        { 112, 90, noEffects,  [] (SystemSettings& s) { s.masterVolume = 90; } },
        { 113, 0,  noEffects,  [] (SystemSettings& s) { s.masterTune = 4153; } },
        { 113, 127, noEffects, [] (SystemSettings& s) { s.masterTune = 4657; } },
        { 113, 64, noEffects,  [] (SystemSettings& s) { s.masterTune = 4400; } },
        { 113, 96, noEffects,  [] (SystemSettings& s) { s.masterTune = 4529; } },
        { 114, 0,  noEffects,  [] (SystemSettings& s) { s.keyShift = -24; } },
        { 114, 100, noEffects, [] (SystemSettings& s) { s.keyShift = 24; } },
        { 114, 70, noEffects,  [] (SystemSettings& s) { s.keyShift = 6; } },
        // Not in the table: nothing anywhere.
        { 33, 100, noEffects, noSystem }, { 35, 100, noEffects, noSystem }, { 37, 100, noEffects, noSystem },
        { 38, 100, noEffects, noSystem }, { 67, 100, noEffects, noSystem }, { 86, 100, noEffects, noSystem },
        { 111, 100, noEffects, noSystem }, { 115, 100, noEffects, noSystem }, { 126, 100, noEffects, noSystem },
    };

    // Each case restarts and stores the same words, so every expectation is built from the same
    // stored starting point.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("NRPN 88/" + std::to_string (c.lsb) + " = " + std::to_string (c.value));
        restart();
        // Packed and stored directly, standing for settings another thread wrote.
        engine().effectsWord.store (SettingsWords::packEffects (storedEffects));
        engine().systemWord.store (SettingsWords::packSystem (storedSystem));
        // An empty block lets the engine take up the stored words before anything is measured; the
        // engine's own masterTune and keyShift are compared against the word later.
        send ({});
        // Parts are snapshotted after that block, so only the NRPN's effect is compared.
        const auto parts = allParts();

        // Sent on channel 7: these NRPNs are global, so the channel does not matter.
        send (MidiSequence().nrpn (7, 88, c.lsb, c.value));

        // The expectation is the stored settings with only the case's change applied.
        auto effects = storedEffects;
        auto system = storedSystem;
        c.effects (effects);
        c.system (system);
        EXPECT_TRUE (SettingsWords::unpackEffects (engine().effectsWord.load()) == effects);
        EXPECT_TRUE (SettingsWords::unpackSystem (engine().systemWord.load()) == system);
        // The engine's working copies must follow the word, not just the packed value.
        EXPECT_EQ (engine().masterTune, system.masterTune);
        EXPECT_EQ (engine().keyShift, system.keyShift);
        // No part may change, whatever the NRPN.
        EXPECT_TRUE (allParts() == parts) << "no part changed";
    }
}

// Renders a reset on its own as the reference, then a reset preceded by expression 5 and a full
// bend down in the same block, and requires both renderings to match.
TEST_F (MidiInterpretation, Nrpn88_127DropsTheControllersStillDueBeforeIt)
{
    // Expression and bend sent in the reset's block wait to be given with
    // the synthesiser's next block; the reset must not let them through. A
    // note struck after it sounds as after a reset alone.
    const auto afterReset = play (MidiSequence().nrpn (1, 88, 127, 0).noteOn (1, 69), 0, 0.5);
    // Guards that the reference note is audible, so that the level ratio below means something.
    ASSERT_GT (afterReset.level(), 0.01);

    restart();
    // The controllers come first, the reset, then the note, all in one block.
    const auto withControllersBefore = play (MidiSequence().cc (1, 11, 5).pitchBend (1, 0).nrpn (1, 88, 127, 0).noteOn (1, 69), 0, 0.5);
    // Expression 5 getting through would make the note far quieter than the reference.
    EXPECT_NEAR (withControllersBefore.level() / afterReset.level(), 1.0, 0.01);
    EXPECT_NEAR (pitch (withControllersBefore), pitch (afterReset), 0.5) << "a bend down two semitones would be 48 Hz lower";
}

// Fills the engine with non-default state, resets it with NRPN 88/127, and checks what the reset
// cleared and what it kept.
TEST_F (MidiInterpretation, Nrpn88_127ResetsToGm2AndKeepsMuteSoloOutputsAndBank)
{
    // A bank of its own, whose program 0 sounds key 69 at 880 Hz.
    SoundFontWriter::Bank bank;
    // Root key 57 makes key 69 sound 440 × 2^(12/12) = 880 Hz.
    bank.presets.push_back (SoundFontWriter::Preset::tone (0, 0, "Octave Sine", SoundFontWriter::Waveform::sine, 57));
    // A kit at bank 128 whose only zone covers every key with a click.
    bank.presets.push_back ({ 128, 0, "Kit", { { 0, 127, SoundFontWriter::Waveform::click, 69, 0.0f } } });
    const juce::TemporaryFile bankFile (".sf2");
    ASSERT_TRUE (SoundFontWriter::write (bankFile.getFile(), bank));
    // An empty string from changeSoundBank means the load succeeded.
    ASSERT_EQ (engine().changeSoundBank (bankFile.getFile().getFullPathName(), false), "");

    // Mute, solo, output routing and activity are engine state outside the parts; the reset must
    // leave all of them alone.
    engine().muted[3] = true;
    engine().soloed[0] = true;
    engine().soloed[9] = true;
    engine().partOutput[5] = 2;
    engine().activity[1] = 77;

    MidiSequence changes;
    // Touches parts 1 to 5 and 10, the effects word (reverb type 8), master tune and key shift. It
    // also leaves a bank select pending on part 4 and an RPN 0 selection open on part 5.
    changes.bankProgram (1, 120, 0, 16).cc (2, 7, 10).rpn (3, 2, 80 << 7).cc (3, 1, 127).nrpn (10, 26, 38, 0)
           .nrpn (1, 88, 65, 8).nrpn (1, 88, 113, 0).nrpn (1, 88, 114, 70)
           .cc (4, 0, 120).cc (4, 32, 3).cc (5, 101, 0).cc (5, 100, 0);
    send (changes);
    // Guards that part 1 really changed, so that the comparison with defaults afterwards is
    // meaningful.
    ASSERT_NE (part (0), PartState{});

    // Sent on channel 16: the reset applies to all parts whichever channel carries it.
    send (MidiSequence().nrpn (16, 88, 127, 0));

    const auto defaults = makeGm2DefaultParts();

    // Every part must equal its GM2 default afterwards, part 10 included.
    for (int p = 0; p < SoundEngine::numParts; ++p)
        EXPECT_TRUE (part (p) == defaults[(size_t) p]) << "part " << p + 1;

    EXPECT_EQ (engine().effectsWord.load(), SettingsWords::defaultEffects);
    EXPECT_EQ (engine().systemWord.load(), SettingsWords::defaultSystem);
    EXPECT_EQ (engine().keyShift, 0);
    EXPECT_EQ (engine().masterTune, 4400);
    // CC1 127 on part 3 had raised this; the reset brings it back to 0.
    EXPECT_EQ (engine().modWheel[2], 0);
    // The coarse tuning is read back from FluidSynth's channel 3, not just from the published
    // part: the 80 << 7 value must be gone there too.
    EXPECT_EQ (fluid.gen (synth(), 2, 51), 0.0f) << "the coarse tuning is sent again";
    // FluidSynth's channel 2 level must be back to 100 after the CC7 10.
    EXPECT_EQ (fluid.cc (synth(), 1, 7), 100) << "and the level";

    EXPECT_TRUE (engine().muted[3].load());
    EXPECT_TRUE (engine().soloed[0].load());
    EXPECT_EQ (engine().partOutput[5].load(), 2);
    EXPECT_EQ (engine().activity[1].load(), 77);
    // The reset keeps the loaded bank.
    EXPECT_EQ (engine().getSoundBankPath(), bankFile.getFile().getFullPathName());

    // No selection and no bank select survive.
    send (MidiSequence().cc (5, 6, 20).program (4, 3).program (10, 0));
    // CC6 20 on part 5 after the reset leaves the bend range at 2, so the RPN 0 selection made
    // before the reset is gone.
    EXPECT_EQ (part (4).bendRange, 2);
    // Part 4's program change uses bank 121/0, because the pending 120/3 select did not survive
    // the reset.
    EXPECT_EQ (part (3).bankMsb, 121);
    EXPECT_EQ (part (3).bankLsb, 0);
    // Program 0 on part 10 still makes a drum part.
    EXPECT_TRUE (part (9).drum);

    // The chosen bank still plays, with the sends still raw: a click's send
    // ends with the click instead of ringing on as a reverb would.
    const auto melodic = play (MidiSequence().noteOn (1, 69), 0, 0.4);
    // Key 69 at 880 Hz shows the bank's own preset plays, not one from another bank.
    EXPECT_NEAR (pitch (melodic), 880.0, 0.5);

    // Key 60 gets reverb 127 through a drum-note NRPN before it is struck.
    const auto click = play (MidiSequence().nrpn (10, 29, 60, 127).noteOn (10, 60), 9, 0.5);
    // The click does reach the raw reverb send within the first 2048 samples.
    EXPECT_GT (peak (click.reverbSend.data(), 2048), 0.001f);
    // From sample 4800 on the send is exactly zero; an effect tail would still be sounding there.
    EXPECT_EQ (peak (click.reverbSend.data() + 4800, (int) click.reverbSend.size() - 4800), 0.0f);
}

//==============================================================================
TEST_F (MidiInterpretation, SoundControllersChangeTheSound)
{
    // Cut-off: Test Saw (program 5) loses its upper harmonics, measured as the
    // share of the signal in its sample-to-sample differences.
    auto brightness = [] (const Capture& c)
    {
        // One sample shorter than the capture: each element is the difference between two
        // neighbouring samples.
        std::vector<float> difference (c.left.size() - 1);

        for (size_t i = 0; i + 1 < c.left.size(); ++i)
            difference[i] = c.left[i + 1] - c.left[i];

        // For a sine of frequency f at rate r this ratio is about 2 sin(πf / r). It rises with
        // frequency, so removing upper harmonics lowers it.
        return rms (difference.data(), (int) difference.size()) / rms (c.left.data(), (int) c.left.size());
    };

    // The open reference and the closed rendering each play on their own engine.
    const auto open = play (MidiSequence().program (1, 5).noteOn (1, 69), 0, 0.3);
    restart();
    const auto closed = play (MidiSequence().program (1, 5).cc (1, 74, 0).noteOn (1, 69), 0, 0.3);
    // CC74 0 must more than halve the measure against the open saw.
    EXPECT_LT (brightness (closed), brightness (open) * 0.5);

    // Attack: the sine reaches half its level at once, or after about a
    // sixth of a second with CC73 127 (-1920 timecents, 0.33 s).
    auto halfLevelAt = [this] (const Capture& c)
    {
        // The reference level is the peak between 0.5 s and 0.6 s, long after any attack; the time
        // reported is when the signal first reaches half of it.
        const auto top = peak (c.left.data() + (int) (0.5 * rate()), (int) (0.1 * rate()));
        return firstAbove (c.left.data(), (int) c.left.size(), top * 0.5f) / rate();
    };

    // Values 64 and 0 must reach half level within 5 ms; 127 must take between 0.12 s and 0.2 s.
    for (const auto& [value, from, to] : { std::tuple { 64, 0.0, 0.005 }, std::tuple { 0, 0.0, 0.005 }, std::tuple { 127, 0.12, 0.2 } })
    {
        SCOPED_TRACE ("CC73 " + std::to_string (value));
        restart();
        // 0.6 s covers the 0.5 s to 0.6 s reference window.
        const auto capture = play (MidiSequence().cc (1, 73, value).noteOn (1, 69), 0, 0.6);
        EXPECT_GE (halfLevelAt (capture), from);
        EXPECT_LE (halfLevelAt (capture), to);
    }
}

TEST_F (MidiInterpretation, ChannelPressureReachesTheSynthesisersVibrato)
{
    // FluidSynth's own modulator turns channel pressure into vibrato.
    auto spread = [this] (int pressure)
    {
        // Each pressure value gets a fresh engine, so the two measurements do not share state.
        restart();
        const auto c = play (MidiSequence().channelPressure (1, pressure).noteOn (1, 69), 0, 0.6);
        // 25 ms windows, advanced by half a window, from 0.1 s to the end of the capture.
        const auto window = (int) (0.025 * rate());
        double low = 1.0e9, high = 0.0;

        for (auto at = (int) (0.1 * rate()); at + window < (int) c.left.size(); at += window / 2)
        {
            const auto hz = frequency (c.left.data() + at, window, rate());
            low = std::min (low, hz);
            high = std::max (high, hz);
        }

        // The spread in hertz between the lowest and highest pitch seen; steady pitch gives nearly
        // 0.
        return high - low;
    };

    // Without pressure, the pitch must stay within 1 Hz.
    EXPECT_LT (spread (0), 1.0);
    EXPECT_GT (spread (127), 5.0);
}

//==============================================================================
TEST_F (MidiInterpretation, SystemMessagesChangeNothing)
{
    // Part 1's level is set to 50 and the key shift to +6 (NRPN value 70), so key 60 is held as
    // 66.
    send (MidiSequence().cc (1, 7, 50).nrpn (2, 88, 114, 70).noteOn (1, 60));
    const auto parts = allParts();
    const auto effects = engine().effectsWord.load();
    const auto system = engine().systemWord.load();

    // Universal and Roland system exclusive messages, then single system common and real-time
    // messages; none of them may change anything.
    const std::vector<std::vector<std::uint8_t>> messages = {
        { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 },                               // GM system on
        { 0xf0, 0x7e, 0x7f, 0x09, 0x03, 0xf7 },                               // GM2 system on
        { 0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7 }, // GS reset
        { 0xf0, 0x7f, 0x7f, 0x04, 0x01, 0x00, 0x10, 0xf7 },                   // master volume
        { 0xf1, 0x20 }, { 0xf2, 0x10, 0x20 }, { 0xf3, 0x05 }, { 0xf6 },
        { 0xf8 }, { 0xfa }, { 0xfb }, { 0xfc }, { 0xfe }, { 0xff },
    };

    MidiSequence all;

    // Added at frame 0 straight into the underlying buffer, since these messages have no builder
    // method.
    for (const auto& m : messages)
        all.buffer.addEvent (m.data(), (int) m.size(), 0);

    // Guards that all fourteen messages made it into the buffer and will be sent.
    ASSERT_EQ (all.buffer.getNumEvents(), (int) messages.size());
    send (all);

    EXPECT_TRUE (allParts() == parts);
    EXPECT_EQ (engine().effectsWord.load(), effects);
    EXPECT_EQ (engine().systemWord.load(), system);
    // Key 66 is still held: no system message released it, and the key shift stayed the same.
    EXPECT_EQ (fluid.heldKeys (synth(), 0), held ({ 66 }));
}

TEST_F (MidiInterpretation, DamagedChannelMessagesChangeNothing)
{
    // Short of a data byte, or with a status byte where a data byte belongs.
    // Read as whole messages, {B0 07} would set part 1's level to 0, {E0 40}
    // bend it down, {C9} wipe part 10's key edits, {90 BC FF} play key 60,
    // {B1 87 80} set part 2's level to 0; {B0 E3 D8} {B9 E2 FF} {B9 86 80}
    // would even make an NRPN 88/127, a GM2 reset.
    const std::vector<std::vector<std::uint8_t>> messages = {
        { 0x90 }, { 0x99 }, { 0x80 }, { 0xa0 }, { 0xb0 }, { 0xb9 }, { 0xc0 }, { 0xc9 }, { 0xd0 }, { 0xe0 },
        { 0x90, 60 }, { 0x99, 0xff }, { 0xb0, 7 }, { 0xb0, 99 }, { 0xe0, 0x40 }, { 0xe0, 5 },
        { 0x90, 0xbc, 0xff }, { 0x99, 0xff, 0xff }, { 0x89, 0xff, 0x00 }, { 0xa9, 0xff, 0xff },
        { 0xb1, 0x87, 0x80 }, { 0xb0, 0x07, 0x80 }, { 0xb0, 0x87, 0x00 },
        { 0xb0, 0xe3, 0xd8 }, { 0xb9, 0x86, 0xff }, { 0xb9, 0xe3, 0xd8 }, { 0xb9, 0xe2, 0xff }, { 0xb9, 0x86, 0x80 },
        { 0xc9, 0xff }, { 0xc0, 0x80 }, { 0xd0, 0xff }, { 0xe0, 0xff, 0xff }, { 0xe0, 0x00, 0x80 },
        { 0xf0, 0x01, 0x02 },   // system exclusive without its end
    };

    // Gives part 10's key 38 a pan and part 2 a level before the snapshot, so a message that
    // resets them would show.
    send (MidiSequence().nrpn (10, 28, 38, 10).cc (2, 7, 90));

    // Everything the engine publishes, and what FluidSynth holds for every channel.
    struct Held
    {
        // The published part states at the time of the snapshot.
        std::array<PartState, SoundEngine::numParts> parts;
        uint64_t effects, system;
        // All 128 controllers of all 16 channels, in channel order, and one pitch bend per
        // channel.
        std::vector<int> controllers, bends;
        // The number of sounding voices over all channels; it must stay 0.
        int voices;
    };

    // Within this test the name hides the held helper defined earlier.
    auto held = [this]
    {
        // The two vectors start empty and voices starts at 0, to be filled channel by channel
        // below.
        Held h { allParts(), engine().effectsWord.load(), engine().systemWord.load(), {}, {}, 0 };

        for (int channel = 0; channel < SoundEngine::numParts; ++channel)
        {
            for (int c = 0; c < 128; ++c)
                h.controllers.push_back (fluid.cc (synth(), channel, c));

            h.bends.push_back (fluid.pitchBend (synth(), channel));
            h.voices += (int) fluid.voices (synth(), channel).size();
        }

        return h;
    };

    // Taken once; every damaged message must leave exactly this state.
    const auto before = held();

    // Each message goes in its own block, so a failure points to one message.
    for (const auto& m : messages)
    {
        // The trace shows the bytes in hex for the failing message.
        SCOPED_TRACE (juce::String::toHexString (m.data(), (int) m.size()).toStdString());
        MidiSequence one;
        one.buffer.addEvent (m.data(), (int) m.size(), 0);
        send (one);

        const auto after = held();

        for (int p = 0; p < SoundEngine::numParts; ++p)
            EXPECT_TRUE (after.parts[(size_t) p] == before.parts[(size_t) p]) << "part " << p + 1;

        EXPECT_EQ (after.effects, before.effects);
        EXPECT_EQ (after.system, before.system);
        EXPECT_EQ (after.controllers, before.controllers);
        EXPECT_EQ (after.bends, before.bends);
        // No voice existed before the messages, and none of them may start one.
        EXPECT_EQ (after.voices, 0);
    }
}

TEST_F (MidiInterpretation, ResetAllControllersPublishesThePortamentoThatPlays)
{
    // The published part is what a save writes and a restore sends back:
    // it must say what the synthesiser holds.
    send (MidiSequence().cc (3, 5, 99).cc (3, 65, 127).cc (3, 121, 0));

    // CC121 comes after CC5 99 and CC65 127: portamento must be off in the published part, while
    // the time stays.
    EXPECT_FALSE (part (2).portamento);
    EXPECT_EQ (part (2).portamentoTime, 99);
    // The published values must equal the ones FluidSynth's channel 3 holds.
    EXPECT_EQ (fluid.cc (synth(), 2, 65), 0);
    EXPECT_EQ (fluid.cc (synth(), 2, 5), 99);
}

TEST_F (MidiInterpretation, ResetAllControllersStopsTheWheelsVibratoOnHeldNotes)
{
    // The synthesiser's reset zeroes the channel's vibrato offset while its
    // playing voices keep theirs: the engine's offset after the reset must
    // still reach them, the wheel's rest (0) as much as a new depth. The
    // wheel at 127 swings about 50 cents either way; a vibrato-depth sound
    // controller (CC77 127: 100 cents) belongs to the part and outlives it.
    auto centsPeakToPeak = [this] (const Capture& c, double from, double to)
    {
        // 10 ms windows, advanced by half a window, between from and to seconds; the result is the
        // highest measured pitch over the lowest, in cents.
        const auto window = (int) (0.01 * rate());
        double low = 1.0e9, high = 0.0;

        for (auto at = (int) (from * rate()); at + window < (int) (to * rate()); at += window / 2)
        {
            const auto hz = frequency (c.left.data() + at, window, rate());
            low = std::min (low, hz);
            high = std::max (high, hz);
        }

        return centsBetween (high, low);
    };

    struct Case
    {
        const char* name;
        // before goes in the block with the note-on; after is the first block of the capture that
        // follows.
        MidiSequence before, after;     // before: while the note starts; after: with the reset
        // The range of cents peak to peak that the capture after the reset must fall into.
        double lowest, highest;         // cents peak to peak 0.1 s to 2 s after the reset
    };

    // The wheel alone at 127 swings about 100 cents peak to peak, so after a reset it must drop
    // under 2. Raising the wheel again brings back 80 to 120. CC77 127 together with the wheel
    // keeps 170 to 215 after the reset.
    const Case cases[] = {
        { "wheel up, reset",                MidiSequence().cc (1, 1, 127), MidiSequence().cc (1, 121, 0),                 0.0,  2.0 },
        { "wheel up, reset, wheel up",      MidiSequence().cc (1, 1, 127), MidiSequence().cc (1, 121, 0).cc (1, 1, 127), 80.0, 120.0 },
        { "vibrato depth up, wheel up, reset", MidiSequence().cc (1, 77, 127).cc (1, 1, 127), MidiSequence().cc (1, 121, 0), 170.0, 215.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restart();

        // Copied because noteOn appends to the sequence and the case is const.
        auto start = c.before;
        start.noteOn (1, 69);
        const auto held = play (start, 0, 0.6);
        // Before the reset the vibrato must be plainly there, over 80 cents, or the drop would
        // prove nothing.
        EXPECT_GT (centsPeakToPeak (held, 0.2, 0.6), 80.0);

        // 2.1 s so that windows up to 2 s fit completely.
        const auto reset = play (c.after, 0, 2.1);
        const auto spread = centsPeakToPeak (reset, 0.1, 2.0);
        EXPECT_GE (spread, c.lowest);
        EXPECT_LE (spread, c.highest);
    }
}

//==============================================================================
TEST_F (MidiInterpretation, PartIndicesAreClampedForReaders)
{
    // Part 1 gets level 11 and part 16 gets level 22, so each clamped read shows which end it
    // landed on.
    send (MidiSequence().cc (1, 7, 11).cc (16, 7, 22));

    // -1 clamps to part 1 and both 16 and 1000 to part 16; no index reads outside the array.
    EXPECT_EQ (engine().getPartState (-1).level, 11);
    EXPECT_EQ (engine().getPartState (16).level, 22);
    EXPECT_EQ (engine().getPartState (1000).level, 22);

    engine().muted[15] = true;
    // isPartSilenced clamps the same way: 16 reads part 16 (index 15), which is muted.
    EXPECT_TRUE (engine().isPartSilenced (16));
    EXPECT_FALSE (engine().isPartSilenced (-1));
    engine().muted[0] = true;
    // -1 reads part 1, silenced only once index 0 is muted.
    EXPECT_TRUE (engine().isPartSilenced (-1));
}

// Converts cents to tenths of a hertz around 4400 and clamps the result to 4153 to 4662.
TEST (MidiCentsToMasterTune, RoundsToTenthsOfAHertzWithinTheRange)
{
    struct Case { double cents; int tune; };
    // 1 cent gives 4400 × 2^(1/1200) ≈ 4402.5, rounded to 4403; 50 cents gives ≈ 4528.9, rounded
    // to 4529; 98.4375 gives 4657. 200 and -200 clamp to 4662 and 4153, and -99 stays inside at
    // 4155.
    const Case cases[] = {
        { 0.0, 4400 }, { 50.0, 4529 }, { 100.0, 4662 }, { 98.4375, 4657 }, { 200.0, 4662 },
        { -100.0, 4153 }, { -200.0, 4153 }, { -99.0, 4155 }, { 1.0, 4403 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SoundEngine::centsToMasterTune (c.cents), c.tune) << c.cents << " cents";
}
