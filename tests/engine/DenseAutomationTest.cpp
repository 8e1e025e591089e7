#include "support/FluidWarnings.h"
#include "support/MidiSequence.h"
#include "support/RunningEngine.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <array>

using namespace SignalMeasures;

// Sixteen parts hold chords of sustained sounds while their modulation,
// level, pan, expression, bend and pressure move every 16 to 20 frames, as
// a host's automation lanes can. Each of those reaches every voice of its
// part through the synthesiser's event queue, which only rendering empties;
// a voice that misses its own end there keeps sounding, and stays listed
// whatever ends it later. Every voice must end, however the song ends.
namespace
{
    const juce::File generalMidiBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    constexpr double rate = 48000.0;

    // Strings, choirs, organs, pads and leads of FluidR3: each holds its
    // level for as long as its key is down. Part 10 keeps its drum kit.
    constexpr int programs[16] = { 48, 49, 50, 52, 16, 17, 19, 89, 90, 0, 91, 92, 94, 80, 81, 53 };

    /** The keys part p (0..15) holds: a chord of 4 to 16 keys. */
    std::vector<int> chordOf (int p)
    {
        std::vector<int> keys;

        for (int k = 0; k < 4 + (p * 5) % 13; ++k)
            keys.push_back (36 + p + 3 * k);

        return keys;
    }

    struct Lcg
    {
        uint32_t state;
        int next (int range) { state = state * 1664525u + 1013904223u; return (int) ((state >> 8) % (uint32_t) range); }
    };

    /** The six controllers of every part, each moving every 16 to 20 frames,
        over the frames [from, from + frames) of the song. */
    class Automation
    {
    public:
        explicit Automation (int shortestStep) : step (shortestStep) {}

        void addTo (MidiSequence& block, int from, int frames)
        {
            for (int p = 0; p < 16; ++p)
            {
                for (int c = 0; c < 6; ++c)
                {
                    auto& at = next[(size_t) p][(size_t) c];

                    for (; at < from + frames; at += step + random.next (5))
                    {
                        block.at (at - from);
                        const auto part = p + 1;

                        switch (c)
                        {
                            case 0:  block.cc (part, 1, random.next (128)); break;
                            case 1:  block.cc (part, 7, 60 + random.next (68)); break;
                            case 2:  block.cc (part, 10, random.next (128)); break;
                            case 3:  block.cc (part, 11, 60 + random.next (68)); break;
                            case 4:  block.pitchBend (part, random.next (16384)); break;
                            default: block.channelPressure (part, random.next (128)); break;
                        }
                    }
                }
            }
        }

    private:
        int step;
        Lcg random { 0x5eedu };
        std::array<std::array<int, 6>, 16> next {};
    };

    std::vector<MidiSlot> panelPanic()
    {
        std::vector<MidiSlot> slots;

        for (uint8_t channel = 0; channel < 16; ++channel)
            for (const uint8_t controller : { 120, 123 })
                slots.push_back ({ { (uint8_t) (0xb0 | channel), controller, 0, 0 }, 3, false });

        return slots;
    }

    enum class Ending { notesOffThenWait, panelPanic, gm2Reset };

    struct Case
    {
        const char* name;
        int blockSize;
        int shortestStep;           // frames between a controller's points: this to 4 more
        double seconds;             // of automation
        Ending ending;
    };
}

TEST (DenseAutomation, NoVoiceOutlivesTheSongWhateverTheBlockSize)
{
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    const Case cases[] = {
        { "512-frame blocks, notes off",                          512, 16, 6.0, Ending::notesOffThenWait },
        { "64-frame blocks, notes off",                            64, 16, 6.0, Ending::notesOffThenWait },
        { "32-frame blocks, notes off",                            32, 16, 6.0, Ending::notesOffThenWait },
        { "512-frame blocks, points every 4 frames, notes off",  512,  4, 1.0, Ending::notesOffThenWait },
        { "512-frame blocks, panel's panic while held",           512, 16, 3.0, Ending::panelPanic },
        { "64-frame blocks, GM2 reset while held",                 64, 16, 3.0, Ending::gm2Reset },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunningEngine running (rate, 2);
        ASSERT_EQ (running.engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());
        FluidWarnings warnings;

        MidiSequence setUp, chords, release;

        for (int p = 0; p < 16; ++p)
        {
            setUp.program (p + 1, programs[p]);

            for (const auto key : chordOf (p))
            {
                chords.noteOn (p + 1, key, 90);
                release.noteOff (p + 1, key);
            }
        }

        running.render (512, setUp);

        // Automation while the chords are struck every half second.
        Automation automation (c.shortestStep);
        const auto automated = (int) (c.seconds * rate);
        const auto strike = (int) (0.5 * rate);

        for (int done = 0; done < automated; done += c.blockSize)
        {
            MidiSequence block;

            // Let go and struck again on the same frame.
            if (const auto at = (strike - done % strike) % strike; at < c.blockSize)
            {
                block.buffer.addEvents (release, 0, -1, at);
                block.buffer.addEvents (chords, 0, -1, at);
            }

            automation.addTo (block, done, c.blockSize);
            running.render (c.blockSize, block);
        }

        switch (c.ending)
        {
            case Ending::notesOffThenWait:
            {
                running.render (c.blockSize, release);
                running.renderFor ((int) (60.0 * rate), 4096);
                EXPECT_EQ (running.voicesListed(), 0) << "60 s after all notes off";
                EXPECT_LT (running.lastSecondLevel(), -120.0) << "60 s after all notes off";

                MidiSequence cut;
                for (int part = 1; part <= 16; ++part)
                    cut.cc (part, 123, 0).cc (part, 120, 0);

                running.render (c.blockSize, cut);
                break;
            }

            case Ending::panelPanic:
            {
                const auto slots = panelPanic();
                running.render (c.blockSize, {}, slots);
                break;
            }

            case Ending::gm2Reset:
            {
                MidiSequence reset;
                reset.nrpn (1, 88, 127, 0);
                running.render (c.blockSize, reset);
                break;
            }
        }

        // The effects' tails fade within 12 s.
        running.renderFor ((int) (1.0 * rate), 4096);
        EXPECT_EQ (running.voicesListed(), 0) << "a second after the song's end";
        running.renderFor ((int) (13.0 * rate), 4096);
        EXPECT_LT (running.lastSecondLevel(), -120.0) << "14 s after the song's end";
        EXPECT_EQ (warnings.count ("Ringbuffer full"), 0);
    }
}
