#include "support/FluidWarnings.h"
#include "support/MidiSequence.h"
#include "support/RunningEngine.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <array>

using namespace SignalMeasures;

// Sixteen parts hold chords; then every part gets a message every 1 to 5
// frames, note-ons among all sound off or all notes off, or notes struck and
// let go. The synthesiser takes a bounded number of voice events between two
// of its 64-frame blocks (its event ring) and a bounded number of voices
// ending in one block (its finished-voice array); a voice whose events one of
// them loses sounds for ever, whatever ends it later. However dense the
// messages, and even all at one instant in a block of no length, the engine
// gives the synthesiser no more than those hold, and the parts still end as
// the messages asked: no voice after the ending, and silence.
namespace
{
    const juce::File generalMidiBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct Lcg
    {
        uint32_t state;
        int next (int range) { state = state * 1664525u + 1013904223u; return (int) ((state >> 8) % (uint32_t) range); }
    };

    enum class Storm { allSoundOff, allNotesOff, notes, pedal };
    enum class Ending { panic, notesOffThenWait, gm2Reset };

    /** One message of a part's storm: one in eight ends the sound (storms of
        CC120 or CC123), the others strike keys; a storm of notes lets go of
        every other key it strikes, a storm of pedal strokes presses or lets
        go of the sustain pedal every other time among its CC120s. */
    void addStormMessage (MidiSequence& block, Storm storm, int part, Lcg& random)
    {
        const auto key = 36 + random.next (60);

        if (storm != Storm::notes && random.next (8) == 0)
            block.cc (part, storm == Storm::allNotesOff ? 123 : 120, 0);
        else if (storm == Storm::pedal && random.next (2) == 0)
            block.cc (part, 64, random.next (2) * 127);
        else if (storm == Storm::notes && random.next (2) == 0)
            block.noteOff (part, key);
        else
            block.noteOn (part, key, 1 + random.next (127));
    }

    struct Case
    {
        const char* name;
        Storm storm;
        Ending ending;
        double seconds;     // of storm; 0: the storm's messages of 2 s all at once, in a block of no length
        uint32_t seed;
    };
}

TEST (SoundEndingStorm, NoVoiceOutlivesTheEndingAndTheSynthesiserLosesNoEvent)
{
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    const Case cases[] = {
        { "all sound off among notes, panic",            Storm::allSoundOff, Ending::panic,            0.5, 1 },
        { "all notes off among notes, panic",            Storm::allNotesOff, Ending::panic,            0.5, 2 },
        { "all sound off among notes, GM2 reset",        Storm::allSoundOff, Ending::gm2Reset,         0.5, 3 },
        { "all sound off among notes, notes off and wait", Storm::allSoundOff, Ending::notesOffThenWait, 0.5, 4 },
        { "all notes off at one instant, notes off and wait", Storm::allNotesOff, Ending::notesOffThenWait, 0.0, 5 },
        { "all sound off at one instant, panic",         Storm::allSoundOff, Ending::panic,            0.0, 6 },
        { "notes at one instant, GM2 reset",             Storm::notes,       Ending::gm2Reset,         0.0, 7 },
        { "all sound off among pedal strokes, panic",    Storm::pedal,       Ending::panic,            0.5, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunningEngine running (rate, 2);
        ASSERT_EQ (running.engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());
        FluidWarnings warnings;
        FluidWarnings errors (FluidWarnings::errors);

        // Chords held on every part, with no effect sends: whatever sounds at
        // the end is a voice, not a tail.
        MidiSequence chords;

        for (int part = 1; part <= 16; ++part)
        {
            chords.cc (part, 91, 0).cc (part, 93, 0);

            for (int k = 0; k < 6; ++k)
                chords.noteOn (part, 40 + part + 4 * k, 100);
        }

        running.render (blockSize, chords);

        Lcg random { c.seed };
        const auto stormFrames = (int) (2.0 * rate);

        if (c.seconds == 0.0)
        {
            // As a host's flush call is played: blocks of no length, one
            // after the other (a MidiBuffer takes a long time to fill with a
            // great many messages at one position).
            std::array<int, 16> at {};

            for (bool more = true; more;)
            {
                MidiSequence share;
                more = false;

                for (int part = 1; part <= 16; ++part)
                {
                    for (int n = 0; n < 32 && at[(size_t) part - 1] < stormFrames; ++n)
                    {
                        at[(size_t) part - 1] += 1 + random.next (5);
                        addStormMessage (share, c.storm, part, random);
                        more = true;
                    }
                }

                running.render (0, share);
            }
        }
        else
        {
            std::array<int, 16> next {};
            const auto frames = (int) (c.seconds * rate);

            for (int done = 0; done < frames; done += blockSize)
            {
                MidiSequence block;

                for (int part = 1; part <= 16; ++part)
                {
                    for (auto& at = next[(size_t) part - 1]; at < done + blockSize; at += 1 + random.next (5))
                    {
                        block.at (at - done);
                        addStormMessage (block, c.storm, part, random);
                    }
                }

                running.render (blockSize, block);
            }
        }

        MidiSequence ending;

        switch (c.ending)
        {
            case Ending::panic:
                for (int part = 1; part <= 16; ++part)
                    ending.cc (part, 120, 0).cc (part, 123, 0).cc (part, 121, 0);
                break;

            case Ending::notesOffThenWait:
                for (int part = 1; part <= 16; ++part)
                    ending.cc (part, 123, 0);
                break;

            case Ending::gm2Reset:
                ending.nrpn (1, 88, 127, 0);
                break;
        }

        running.render (blockSize, ending);
        running.renderFor ((int) ((c.ending == Ending::notesOffThenWait ? 8.0 : 1.0) * rate), blockSize);
        EXPECT_EQ (running.voicesListed(), 0) << "after the ending";
        running.renderFor ((int) (1.0 * rate), blockSize);
        EXPECT_LT (running.lastSecondLevel(), -120.0);
        EXPECT_EQ (warnings.count ("Ringbuffer full"), 0);
        EXPECT_EQ (errors.count ("Exceeded finished voices array"), 0);
    }
}
