#include "support/FluidProbe.h"
#include "support/FluidWarnings.h"
#include "support/MidiSequence.h"
#include "support/RunningEngine.h"

#include <gtest/gtest.h>

#include <random>

// The synthesiser under more than it can take: controllers and SoundFont
// NRPNs that move envelope times while big chords start, and more notes than
// its polyphony. Every change of a channel's offset updates each of its
// voices through the synthesiser's event queue, which only its own 64-frame
// blocks empty; what does not fit is dropped with a warning, and a voice
// that misses its own end keeps its slot.
namespace
{
    const juce::File generalMidiBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    struct StormCase
    {
        const char* name;
        int parts;          // 1..4: the chord's 128 keys go round them
        int controller;     // moved every frame; 0 = none
        int nrpnEvery;      // frames between SoundFont NRPN edits of release and attack; 0 = none
    };

    int activeVoices (RunningEngine& running)
    {
        const juce::ScopedLock lock (running.engine.audioLock);
        return FluidSynthApi::get()->fluid_synth_get_active_voice_count (running.engine.synth);
    }
}

TEST (SynthesiserLoad, EnvelopeEditsEveryFrameLoseNoVoiceUpdate)
{
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    const StormCase cases[] = {
        { "CC72 every frame",                       1, 72, 0 },
        { "CC73 every frame",                       1, 73, 0 },
        { "CC75 every frame on four parts",         4, 75, 0 },
        { "NRPN edits every 2 frames, four parts",  4, 0,  2 },
        { "NRPN edits and CC72, four parts",        4, 72, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunningEngine running;
        ASSERT_EQ (running.engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());
        FluidWarnings warnings;

        // 128 keys, two a frame, then as many frames of edits alone. The
        // values stay near the middle, so every release ends within seconds.
        constexpr int chordFrames = 64;

        for (int frame = 0; frame < 2 * chordFrames; ++frame)
        {
            MidiSequence block;
            const auto value = 60 + frame % 9;

            for (int part = 1; part <= c.parts; ++part)
            {
                if (c.controller != 0)
                    block.cc (part, c.controller, value);

                if (c.nrpnEvery != 0 && frame % c.nrpnEvery == 0)
                    block.nrpn (part, 120, 38, value).nrpn (part, 120, 34, 128 - value);
            }

            for (int k = 2 * frame; frame < chordFrames && k < 2 * frame + 2; ++k)
                block.noteOn (1 + k % c.parts, k / c.parts, 100);

            running.render (1, block);
        }

        ASSERT_GT (activeVoices (running), 100);

        MidiSequence release;
        for (int k = 0; k < 2 * chordFrames; ++k)
            release.noteOff (1 + k % c.parts, k / c.parts);

        running.render (1, release);

        for (int i = 0; i < (int) (30.0 * running.sampleRate() / 4096) && activeVoices (running) > 0; ++i)
            running.render (4096);

        EXPECT_EQ (activeVoices (running), 0);
        EXPECT_EQ (warnings.count ("Ringbuffer full"), 0);
    }
}

TEST (SynthesiserLoad, SoundFontNrpnsSetTheOffsetsTheSynthesiserWould)
{
    // The engine settles a SoundFont NRPN itself, later: what it sets must be
    // what the synthesiser makes of the same messages on a channel of its own,
    // on the first part and on the last. A reset of all controllers or a GM2
    // reset behind the data entry, in the same synthesiser block, clears the
    // offset before it was ever given (on generators that neither reset
    // gives a part setting back to).
    constexpr int gm2Reset = -1;    // the private NRPN for the engine, a system reset for the bare synthesiser

    struct Case { const char* name; std::vector<std::pair<int, int>> controllers; int generator; };
    const Case cases[] = {
        { "release, data MSB only",        { { 99, 120 }, { 98, 38 }, { 6, 72 } },                    38 },
        { "attack with a data LSB",        { { 99, 120 }, { 98, 34 }, { 38, 100 }, { 6, 50 } },       34 },
        { "filter cut-off at the bottom",  { { 99, 120 }, { 98, 8 }, { 38, 0 }, { 6, 0 } },           8 },
        { "pan at the top",                { { 99, 120 }, { 98, 17 }, { 38, 127 }, { 6, 127 } },      17 },
        { "vibrato frequency",             { { 99, 120 }, { 98, 24 }, { 6, 80 } },                    24 },
        { "picks added up",                { { 99, 120 }, { 98, 20 }, { 98, 18 }, { 6, 90 } },       38 },
        { "a second edit without a pick",  { { 99, 120 }, { 98, 38 }, { 6, 90 }, { 6, 30 } },         0 },
        { "a new pick starts from nothing", { { 99, 120 }, { 98, 30 }, { 99, 120 }, { 98, 36 }, { 6, 80 } }, 36 },
        { "pick beyond the generators",    { { 99, 120 }, { 98, 100 }, { 98, 38 }, { 6, 90 } },      38 },
        { "an NRPN of another kind",       { { 99, 121 }, { 98, 38 }, { 6, 90 } },                    38 },
        { "pan, a reset of all controllers behind it", { { 99, 120 }, { 98, 17 }, { 6, 100 }, { 121, 0 } }, 17 },
        { "sustain, a GM2 reset behind it", { { 99, 120 }, { 98, 37 }, { 6, 90 }, { gm2Reset, 0 } },  37 },
    };

    const auto* api = FluidSynthApi::get();
    RunningEngine running;
    ASSERT_NE (running.engine.synth, nullptr);
    FluidProbe probe;

    for (const auto part : { 1, 16 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", part " + juce::String (part));
            const auto channel = part - 1;
            auto* settings = api->new_fluid_settings();
            auto* bare = api->new_fluid_synth (settings);

            RunningEngine engine;
            MidiSequence sequence;

            for (const auto& [controller, value] : c.controllers)
            {
                if (controller == gm2Reset)
                {
                    sequence.nrpn (part, 88, 127, 0);
                    api->fluid_synth_system_reset (bare);
                    continue;
                }

                sequence.cc (part, controller, value);
                api->fluid_synth_cc (bare, channel, controller, value);
            }

            engine.render (512, sequence);

            for (int generator = 0; generator < SoundEngine::numGenerators; ++generator)
                if (generator == c.generator || probe.gen (bare, channel, generator) != 0.0f)
                    EXPECT_EQ (probe.gen (engine.engine.synth, channel, generator), probe.gen (bare, channel, generator)) << "generator " << generator;

            api->delete_fluid_synth (bare);
            api->delete_fluid_settings (settings);
        }
    }
}

TEST (SynthesiserLoad, TheVoiceCountNeverPassesThePolyphonyAndEveryVoiceComesBack)
{
    // A seeded storm of notes on all 16 parts, far beyond the polyphony: the
    // synthesiser takes voices over and refuses notes all the time; in
    // blocks off its 64-frame raster its own count runs ahead, and with
    // hundreds of notes a block it ends more voices in one of its blocks
    // than it can report at once ("Exceeded finished voices array"). The count shown is that of the voices
    // playing; once the storm is cut, none is left, and a big chord gets as
    // many voices as on a fresh synthesiser.
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    struct Case { double rate; int blockSize, notesPerBlock; };
    const Case cases[] = { { 48000.0, 37, 40 }, { 384000.0, 37, 40 }, { 48000.0, 512, 200 } };

    for (const auto& c : cases)
    {
        const auto rate = c.rate;
        SCOPED_TRACE (std::to_string (rate) + " Hz, blocks of " + std::to_string (c.blockSize));
        RunningEngine running (rate, 2);
        ASSERT_EQ (running.engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());
        const auto* api = FluidSynthApi::get();
        const FluidWarnings errors (FluidWarnings::errors);     // kept off the console
        std::mt19937 random (7);

        MidiSequence programs;
        for (int part = 1; part <= 16; ++part)
            if (part != 10)
                programs.program (part, (part * 7) % 100);

        running.render (c.blockSize, programs);
        int highest = 0, mismatches = 0;

        for (int block = 0; block < (int) (rate / 2 / c.blockSize); ++block)
        {
            MidiSequence notes;

            for (int n = 0; n < c.notesPerBlock; ++n)
            {
                const auto part = 1 + (int) (random() % 16), key = 30 + (int) (random() % 60);

                if (random() % 3 != 0)
                    notes.noteOn (part, key, 100);
                else
                    notes.noteOff (part, key);
            }

            running.render (c.blockSize, notes);
            highest = std::max (highest, running.engine.voicesNow.load());

            std::array<fluid_voice_t*, SoundEngine::maxVoices + 1> listed {};
            api->fluid_synth_get_voicelist (running.engine.synth, listed.data(), (int) listed.size(), -1);
            const auto playing = (int) (std::find (listed.begin(), listed.end(), nullptr) - listed.begin());
            mismatches += playing != running.engine.voicesNow.load() ? 1 : 0;
        }

        EXPECT_EQ (highest, SoundEngine::maxVoices) << "the storm fills the polyphony";
        EXPECT_LE (running.engine.voicePeak.load(), SoundEngine::maxVoices);
        EXPECT_EQ (mismatches, 0) << "blocks whose count differs from the voices playing";

        MidiSequence cut;
        for (int part = 1; part <= 16; ++part)
            cut.cc (part, 123, 0).cc (part, 120, 0);

        running.render (c.blockSize, cut);
        running.renderFor ((int) rate / 10);
        EXPECT_EQ (running.engine.voicesNow.load(), 0);
        EXPECT_EQ (activeVoices (running), 0);

        // The piano's 128 keys take about as many voices as the polyphony.
        MidiSequence chord;
        chord.program (1, 0);
        for (int key = 0; key < 128; ++key)
            chord.noteOn (1, key, 100);

        RunningEngine fresh (rate, 2);
        ASSERT_EQ (fresh.engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());
        fresh.render (512, chord);
        running.render (512, chord);
        EXPECT_GT (fresh.engine.voicesNow.load(), 200);
        EXPECT_EQ (running.engine.voicesNow.load(), fresh.engine.voicesNow.load());
    }
}
