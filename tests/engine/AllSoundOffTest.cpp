#include "support/MidiSequence.h"
#include "support/RunningEngine.h"
#include "support/SignalMeasures.h"
#include "support/SoundFontWriter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SignalMeasures;

// All sound off only marks the synthesiser's voices to finish; it acts on
// that when it next renders one of its 64-frame blocks. Whatever lets a key
// or a pedal go before then would turn a cut voice back into its release,
// seconds long on a pad. These tests play a pad whose release lasts 3 s and
// listen to the plug-in's first output, as a host hears it, with the part's
// effect sends at 0 and at their defaults: each case against the same steps
// less the message that would bring the cut sound back.
namespace
{
    constexpr int padProgram = 88;
    constexpr int padKeys[] { 48, 60, 64, 67 };
    constexpr int newKey = 72;

    SoundFontWriter::Bank padBank()
    {
        auto bank = SoundFontWriter::Bank::standard();
        auto pad = SoundFontWriter::Preset::tone (0, padProgram, "Test Pad", SoundFontWriter::Waveform::sine, 69);
        pad.zones[0].releaseSeconds = 3.0f;
        bank.presets.push_back (pad);
        return bank;
    }

    enum class Sends { off, byDefault };

    /** What a case does, around the block under test. */
    struct Steps
    {
        MidiSequence setUp;                             // played, then 0.3 s rendered
        int leadFrames = 0;                             // a short block first: the synthesiser renders 64 - n frames ahead
        std::function<void (SoundEngine&)> beforeBlock; // muting, soloing
        std::vector<MidiSlot> atStart;                  // the editor's messages
        MidiSequence block;                             // the host's messages
        MidiSequence later;                             // played 0.5 s after the block starts
    };

    MidiSequence padsHeld (int part = 1)
    {
        MidiSequence m;

        for (const auto key : padKeys)
            m.noteOn (part, key);

        return m;
    }

    /** Pads held down, let go under the sustain pedal (64) or caught by the
        sostenuto pedal (66). */
    MidiSequence padsUnderPedal (int pedal, int part = 1)
    {
        MidiSequence m;

        if (pedal == 64)
            m.cc (part, 64, 127);

        for (const auto key : padKeys)
            m.noteOn (part, key);

        if (pedal == 66)
            m.cc (part, 66, 127);

        for (const auto key : padKeys)
            m.noteOff (part, key);

        return m;
    }

    std::vector<MidiSlot> panic()
    {
        std::vector<MidiSlot> slots;

        for (uint8_t channel = 0; channel < 16; ++channel)
            for (const uint8_t controller : { 123, 120 })
                slots.push_back ({ { (uint8_t) (0xb0 | channel), controller, 0, 0 }, 3, false });

        return slots;
    }

    /** What the first output played from the block under test on, and the
        level of the 0.1 s before it. */
    struct Heard
    {
        std::vector<float> left, right;
        double levelBefore = 0.0;
        double rate = 0.0;

        size_t frame (double seconds) const     { return (size_t) (seconds * rate); }

        double level (double from, double to) const
        {
            const auto a = frame (from), n = frame (to) - a;
            return std::hypot (rms (left.data() + a, (int) n), rms (right.data() + a, (int) n));
        }

        /** The level of what this adds to or takes from another rendering. */
        double difference (const Heard& other, double from, double to) const
        {
            std::vector<float> l, r;

            for (auto i = frame (from); i < frame (to); ++i)
            {
                l.push_back (left[i] - other.left[i]);
                r.push_back (right[i] - other.right[i]);
            }

            return std::hypot (rms (l.data(), (int) l.size()), rms (r.data(), (int) r.size()));
        }
    };
}

//==============================================================================
class AllSoundOff : public ::testing::Test
{
protected:
    juce::File folder = createTemporaryFolder ("orvanta-cut");
    juce::File bankFile = folder.getChildFile ("pad.sf2");

    void SetUp() override       { ASSERT_TRUE (SoundFontWriter::write (bankFile, padBank())); }
    void TearDown() override    { folder.deleteRecursively(); }

    static constexpr double seconds = 1.5;

    /** Every melodic part plays the pad, and the steps are played. */
    Heard play (const Steps& steps, Sends sends)
    {
        RunningEngine running;
        EXPECT_EQ (running.engine.changeSoundBank (bankFile.getFullPathName(), false), juce::String());

        MidiSequence programs;

        for (int part = 1; part <= 16; ++part)
        {
            if (part == 10)
                continue;

            programs.program (part, padProgram);

            if (sends == Sends::off)
                programs.cc (part, 91, 0).cc (part, 93, 0);
        }

        running.render (512, programs);
        running.render (512, steps.setUp);
        running.renderFor ((int) (0.3 * running.sampleRate()));

        if (steps.leadFrames > 0)
            running.render (steps.leadFrames);

        const auto start = running.channel (0).size();

        if (steps.beforeBlock)
        {
            const juce::ScopedLock lock (running.engine.audioLock);
            steps.beforeBlock (running.engine);
        }

        running.render (512, steps.block, steps.atStart);
        const auto laterAt = (int) (0.5 * running.sampleRate());
        running.renderFor (laterAt - 512);
        running.render (512, steps.later);
        running.renderFor ((int) (seconds * running.sampleRate()) - laterAt - 512);

        Heard heard;
        heard.rate = running.sampleRate();
        heard.left.assign (running.channel (0).begin() + (long) start, running.channel (0).end());
        heard.right.assign (running.channel (1).begin() + (long) start, running.channel (1).end());

        const auto tenth = (size_t) (0.1 * heard.rate);
        heard.levelBefore = std::hypot (rms (running.channel (0).data() + start - tenth, (int) tenth),
                                        rms (running.channel (1).data() + start - tenth, (int) tenth));
        return heard;
    }

    /** A case: its steps with the message under test (true) or without (false). */
    using Build = std::function<Steps (bool)>;

    /** What the message under test added, from a few synthesiser blocks
        after the block's start on, over what the steps without it make:
        nothing, at either setting of the sends. A pad let go where it
        should have stayed cut adds -17 dB or more of the level before the
        block, a part let go by another part's message -2 dB; below -40 dB there is
        room for the one thing a cut voice may still do once a new note
        has followed the cut: fade out within the synthesiser's next block,
        which the reverb carries on. */
    void expectNothingAdded (const char* what, const Build& build, bool newNote = false)
    {
        for (const auto sends : { Sends::off, Sends::byDefault })
        {
            SCOPED_TRACE (juce::String (what) + (sends == Sends::off ? ", sends 0" : ", default sends"));
            const auto heard = play (build (true), sends);
            const auto without = play (build (false), sends);

            ASSERT_GT (heard.levelBefore, 0.05) << "the pads sounded before";
            const auto added = heard.difference (without, 0.01, seconds);
            EXPECT_LT (added, heard.levelBefore * 0.01) << decibels (added / heard.levelBefore) << " dB";

            if (newNote && sends == Sends::off)
                expectNewNotePlaysAndEnds (heard);
        }
    }

    /** A note played after the cut sounds, and rings out its release after
        its note-off (0.5 s in). */
    static void expectNewNotePlaysAndEnds (const Heard& heard)
    {
        EXPECT_GT (heard.level (0.05, 0.45), heard.levelBefore * 0.2) << "the new note plays";
        EXPECT_GT (heard.level (0.6, 0.9), heard.levelBefore * 0.05) << "and rings out its release";
    }
};

//==============================================================================
TEST_F (AllSoundOff, AModeChangeOnOnePartLeavesTheOtherPartsAlone)
{
    // Mono on and poly on let go of their own part's keys, as MIDI has it, and
    // of no other part's: neither of the keys another part holds nor of the
    // cut another part was given.
    struct Case { const char* what; int controller; bool cutFirst; };

    for (const auto& c : { Case { "mono on beside held pads",                 126, false },
                           Case { "poly on beside held pads",                 127, false },
                           Case { "poly on right after another part's cut",   127, true },
                           Case { "mono on right after another part's cut",   126, true } })
    {
        expectNothingAdded (c.what, [&c] (bool withMessage)
        {
            Steps s;
            s.setUp = padsHeld (2);

            if (c.cutFirst)
                s.block.cc (2, 120, 0);

            if (withMessage)
                s.block.cc (1, c.controller, 0);

            return s;
        });
    }
}

TEST_F (AllSoundOff, WhatComesRightBehindTheCutLeavesItCut)
{
    // In the same frame as all sound off, or within the frames the
    // synthesiser had rendered ahead: a mode change on the cut part itself,
    // a reset of all controllers (which lets go of the pedals), the panel's
    // panic with the host's reset behind it, a change of key shift, a GM2
    // reset (which stops every voice itself, and leaves every part cut, so
    // that pedals of any part let up behind it release nothing).
    struct Case { const char* what; std::function<Steps (bool)> build; };

    const Case cases[] = {
        { "CC120 then mono on, same part", [] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.block.cc (1, 120, 0);
              if (m) s.block.cc (1, 126, 0);
              return s;
          } },
        { "CC120 then poly on, same part", [] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.block.cc (1, 120, 0);
              if (m) s.block.cc (1, 127, 0);
              return s;
          } },
        { "sustained pads, CC120 then CC121", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.block.cc (1, 120, 0);
              if (m) s.block.cc (1, 121, 0);
              return s;
          } },
        { "pads under sostenuto, CC120 then CC121", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (66); s.block.cc (1, 120, 0);
              if (m) s.block.cc (1, 121, 0);
              return s;
          } },
        { "sustained pads, a host's CC123, CC120, CC121", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.block.cc (1, 123, 0).cc (1, 120, 0);
              if (m) s.block.cc (1, 121, 0);
              return s;
          } },
        { "sustained pads, the panel's panic and the host's CC121", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.atStart = panic();
              if (m) s.block.cc (1, 121, 0);
              return s;
          } },
        { "held pads, CC120 then a key shift (which lets go of melodic parts' keys)", [] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.block.cc (1, 120, 0);
              if (m) s.block.nrpn (1, 88, 114, 70);
              return s;
          } },
        { "held pads, a GM2 reset (against all sound off)", [] (bool m)
          {
              Steps s; s.setUp = padsHeld();
              m ? s.block.nrpn (1, 88, 127, 0) : s.block.cc (1, 120, 0);
              return s;
          } },
        { "sustained pads, CC120 then a GM2 reset", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.block.cc (1, 120, 0);
              if (m) s.block.nrpn (1, 88, 127, 0);
              return s;
          } },
        { "pads under sostenuto on part 2, a GM2 reset on part 1 then the pedal let up", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (66, 2); s.block.nrpn (1, 88, 127, 0);
              if (m) s.block.cc (2, 66, 0);
              return s;
          } },
        { "sustained pads on part 16, a GM2 reset on part 1 then the pedal let up", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64, 16); s.block.nrpn (1, 88, 127, 0);
              if (m) s.block.cc (16, 64, 0);
              return s;
          } },
        { "sustained pads, CC121 30 frames behind CC120, 52 frames rendered ahead", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.leadFrames = 12; s.block.cc (1, 120, 0);
              if (m) s.block.at (30).cc (1, 121, 0);
              return s;
          } },
    };

    for (const auto& c : cases)
        expectNothingAdded (c.what, c.build);
}

TEST_F (AllSoundOff, MuteAndSoloCutAsAllSoundOffDoes)
{
    // The part is cut at the start of the block in which it becomes silenced;
    // what lets its keys or pedals go in that block, or within the frames
    // the synthesiser had rendered ahead, leaves it cut.
    struct Case { const char* what; std::function<Steps (bool)> build; };

    auto mute = [] (SoundEngine& e)     { e.muted[0] = true; };
    auto solo = [] (SoundEngine& e)     { e.soloed[1] = true; };

    const Case cases[] = {
        { "muted, the sustain pedal let up in the same frame", [mute] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.beforeBlock = mute;
              if (m) s.block.cc (1, 64, 0);
              return s;
          } },
        { "muted, the sostenuto pedal let up in the same frame", [mute] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (66); s.beforeBlock = mute;
              if (m) s.block.cc (1, 66, 0);
              return s;
          } },
        { "another part soloed, CC123 in the same frame", [solo] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.beforeBlock = solo;
              if (m) s.block.cc (1, 123, 0);
              return s;
          } },
        { "muted, the pedal let up within the 52 frames rendered ahead", [mute] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.leadFrames = 12; s.beforeBlock = mute;
              if (m) s.block.at (20).cc (1, 64, 0);
              return s;
          } },
    };

    for (const auto& c : cases)
        expectNothingAdded (c.what, c.build);
}

TEST_F (AllSoundOff, ANoteRightAfterTheCutLeavesTheCutVoicesCut)
{
    // A sequencer may put the cut, a new note and the let-go of the old keys
    // on one tick: the voices sounding at the cut stay cut, while the new
    // note plays and ends as any note does.
    struct Case { const char* what; std::function<Steps (bool)> build; bool newNoteLetGoLater = true; };

    const Case cases[] = {
        { "CC120, a new note, the note-off of a held key", [] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.block.cc (1, 120, 0).noteOn (1, newKey);
              if (m) s.block.noteOff (1, 60);
              s.later.noteOff (1, newKey);
              return s;
          } },
        { "CC120, a new note, CC123 (against the new note's note-off)", [] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.block.cc (1, 120, 0).noteOn (1, newKey);
              m ? s.block.cc (1, 123, 0) : s.block.noteOff (1, newKey);
              return s;
          }, false },
        { "the panel's panic, a new note, the pedal let up", [] (bool m)
          {
              Steps s; s.setUp = padsUnderPedal (64); s.atStart = panic(); s.block.noteOn (1, newKey);
              if (m) s.block.cc (1, 64, 0);
              s.later.cc (1, 64, 0).noteOff (1, newKey);
              return s;
          } },
        { "CC120, a new note 30 frames on, the note-offs within the 52 frames rendered ahead", [] (bool m)
          {
              Steps s; s.setUp = padsHeld(); s.leadFrames = 12; s.block.cc (1, 120, 0).at (30).noteOn (1, newKey);
              if (m)
                  for (const auto key : padKeys)
                      s.block.at (40).noteOff (1, key);
              s.later.noteOff (1, newKey);
              return s;
          } },
    };

    for (const auto& c : cases)
        expectNothingAdded (c.what, c.build, c.newNoteLetGoLater);
}

TEST_F (AllSoundOff, ALegatoNoteRightAfterTheCutStillSounds)
{
    // In mono legato play a new note carries on in the voices of the key
    // still held, voices that the cut had marked: they are the new note's.
    Steps s;
    s.setUp.cc (1, 126, 0).cc (1, 68, 127).cc (1, 91, 0).cc (1, 93, 0).noteOn (1, 60);
    s.block.cc (1, 120, 0).noteOn (1, newKey);
    s.later.noteOff (1, newKey).noteOff (1, 60);

    expectNewNotePlaysAndEnds (play (s, Sends::off));
}
