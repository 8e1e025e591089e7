#include "support/RunningEngine.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace SignalMeasures;

namespace
{
    juce::MidiBuffer events (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, position] : list)
            midi.addEvent (message, position);
        return midi;
    }

    juce::MidiMessage noteOn (int part, int key)     { return juce::MidiMessage::noteOn (part, key, (juce::uint8) 100); }

    void setMasterVolume (SoundEngine& engine, int volume)
    {
        auto system = SettingsWords::unpackSystem (engine.systemWord.load());
        system.masterVolume = volume;
        engine.systemWord.store (SettingsWords::packSystem (system));
    }

    /** The same blocks played on an engine that hands the synthesiser only
        the buffers of parts that may sound and on one that hands it every
        buffer in every block. A comparison proves something only when parts
        were skipped and something sounded: expectSameSound checks both. */
    struct SkipComparison
    {
        explicit SkipComparison (double rate = 48000.0)
            : skipping (rate), plain (rate)
        {
            plain.engine.skipSilentParts = false;
        }

        template <typename Function>
        void forBoth (Function&& f)     { f (skipping); f (plain); }

        void render (int frames, const juce::MidiBuffer& midi = {})
        {
            plain.render (frames, midi);
            skipping.render (frames, midi);
            blocksSkipping += skipping.engine.partsLive != SoundEngine::allParts ? 1 : 0;
            blocksPlainSkipped += plain.engine.partsLive != SoundEngine::allParts ? 1 : 0;
        }

        void renderFor (int frames)
        {
            for (int done = 0; done < frames; done += 512)
                render (juce::jmin (512, frames - done));
        }

        /** Whether the skipping engine left the part out of the last block. */
        bool skipped (int part) const   { return ((skipping.engine.partsLive >> part) & 1u) == 0; }

        /** Both recordings alike to the bit on every channel; parts skipped in
            at least minimumBlocksSkipping blocks (and never by the plain
            engine); the sounding channels above -40 dB and every other
            channel silent. */
        void expectSameSound (std::initializer_list<int> soundingChannels, int minimumBlocksSkipping = 1) const
        {
            EXPECT_GE (blocksSkipping, minimumBlocksSkipping) << "blocks in which parts were skipped";
            EXPECT_EQ (blocksPlainSkipped, 0);

            for (int ch = 0; ch < (int) plain.recording().size(); ++ch)
            {
                const auto& a = skipping.channel (ch);
                const auto& b = plain.channel (ch);
                ASSERT_EQ (a.size(), b.size());

                const auto sameBits = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; };
                const auto differs = std::mismatch (a.begin(), a.end(), b.begin(), sameBits).first;
                EXPECT_TRUE (differs == a.end()) << "channel " << ch << " differs from frame " << (differs - a.begin());

                const auto level = peak (b.data(), (int) b.size());

                if (std::find (soundingChannels.begin(), soundingChannels.end(), ch) != soundingChannels.end())
                    EXPECT_GT (level, 0.01f) << "channel " << ch;
                else
                    EXPECT_EQ (level, 0.0f) << "channel " << ch << ": no part plays on its output";
            }
        }

        RunningEngine skipping, plain;
        int blocksSkipping = 0, blocksPlainSkipped = 0;
    };
}

//==============================================================================
TEST (Render, AnEventIsPlayedAtItsPositionOnTheSynthesisersRaster)
{
    // FluidSynth starts a note at its next internal 64-frame boundary after the
    // frames rendered so far: interpreted after the pass 0..300, the note
    // sounds from 320; interpreted at the block start it would sound from 0.
    struct Case { int position; int silentUntil; };
    const Case cases[] = { { 0, 0 }, { 300, 320 }, { 1000, 1024 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        RunningEngine r;
        r.render (1024, events ({ { noteOn (1, 69), c.position } }));
        r.renderFor (256);

        const auto& left = r.channel (0);
        EXPECT_EQ (peak (left.data(), c.silentUntil), 0.0f);
        const auto first = firstAbove (left.data(), (int) left.size());
        EXPECT_GE (first, c.silentUntil);
        EXPECT_LT (first, c.silentUntil + 64);
    }
}

TEST (Render, APartPlaysOnItsOutputOrOnOutput1WhenTheHostLacksIt)
{
    struct Case { int output; int hostChannels; int soundingPair; };
    const Case cases[] = {
        { 0, 8, 0 }, { 2, 8, 2 }, { 3, 8, 3 },
        { 2, 2, 0 }, { 3, 4, 0 }, { 1, 4, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("output " + std::to_string (c.output) + " with " + std::to_string (c.hostChannels) + " channels");
        RunningEngine r (48000.0, c.hostChannels);
        r.engine.partOutput[0] = c.output;
        r.render (2048, events ({ { noteOn (1, 69), 0 } }));

        for (int channel = 0; channel < c.hostChannels; ++channel)
        {
            const auto& samples = r.channel (channel);
            const auto level = rms (samples.data(), (int) samples.size());

            if (channel / 2 == c.soundingPair)
                EXPECT_GT (level, 0.01) << "channel " << channel;
            else
                EXPECT_EQ (level, 0.0) << "channel " << channel;
        }
    }
}

TEST (Render, AFlatEqualiserIsBitExactBypass)
{
    RunningEngine off, flat;
    flat.engine.parts[0].eqOn = true;

    for (auto* r : { &off, &flat })
    {
        r->render (512, events ({ { noteOn (1, 57), 0 } }));
        r->renderFor (8192);
    }

    EXPECT_EQ (off.channel (0), flat.channel (0));
    EXPECT_EQ (off.channel (1), flat.channel (1));
    EXPECT_FALSE (flat.engine.partEq[0].isActive());
}

TEST (Render, BassBoostRaisesALowToneByAbout12dB)
{
    RunningEngine plain, boosted;
    boosted.engine.parts[0].eqOn = true;
    boosted.engine.parts[0].eqBass = 76;

    // Key 43 of the sine preset sounds 98 Hz, well inside the 400 Hz shelf.
    for (auto* r : { &plain, &boosted })
    {
        r->render (512, events ({ { noteOn (1, 43), 0 } }));
        r->renderFor (48000);
    }

    const int from = 9600, length = 24000;
    const auto gain = decibels (rms (boosted.channel (0).data() + from, length) / rms (plain.channel (0).data() + from, length));
    EXPECT_NEAR (gain, 12.0, 0.6);
    EXPECT_TRUE (boosted.engine.partEq[0].isActive());
}

TEST (Render, MasterVolumeGlidesOverOneBlockThenHolds)
{
    RunningEngine full, reduced;

    for (auto* r : { &full, &reduced })
        r->render (512, events ({ { noteOn (1, 69), 0 } }));

    setMasterVolume (reduced.engine, 64);

    for (auto* r : { &full, &reduced })
        r->renderFor (1024);

    const auto target = (float) std::pow (64.0 / 127.0, 2.0);
    EXPECT_NEAR (target, 0.254, 0.001);

    const auto& a = full.channel (0);
    const auto& b = reduced.channel (0);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (b[(size_t) i], a[(size_t) i]) << "unchanged before the change, sample " << i;

    for (int i = 0; i < 512; ++i)
    {
        const auto expected = a[(size_t) (512 + i)] * (1.0f + (target - 1.0f) * (float) i / 512.0f);
        ASSERT_NEAR (b[(size_t) (512 + i)], expected, 1.0e-6f) << "ramp, sample " << i;
    }

    for (int i = 1024; i < 1536; ++i)
        ASSERT_NEAR (b[(size_t) i], a[(size_t) i] * target, 1.0e-6f) << "held, sample " << i;

    EXPECT_EQ (reduced.engine.lastGain, target);
}

TEST (Render, HostRatesFrom8To384kHzPlayInTune)
{
    // FluidSynth runs at 8 to 96 kHz: above, at a half or a quarter of the rate.
    for (const auto rate : { 8000.0, 22050.0, 44100.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        RunningEngine r (rate, 2);
        ASSERT_NE (r.engine.synth, nullptr);
        EXPECT_EQ (r.engine.sampleRate, rate);
        r.render (512, events ({ { noteOn (1, 69), 0 } }));
        r.renderFor ((int) rate);

        const auto& left = r.channel (0);
        const auto from = (int) (rate * 0.2), length = (int) (rate * 0.6);
        EXPECT_NEAR (frequency (left.data() + from, length, rate), 440.0, 0.2);
    }
}

TEST (Render, UpsampledOutputDoesNotDependOnHowTheHostCutsBlocks)
{
    // Block lengths that the factors do not divide leave frames to carry.
    for (const auto rate : { 192000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        RunningEngine whole (rate, 2), odd (rate, 2);
        whole.render (512, events ({ { noteOn (1, 69), 0 } }));
        whole.renderFor (40000, 512);
        odd.render (512, events ({ { noteOn (1, 69), 0 } }));
        odd.renderFor (40000, 333);
        odd.renderFor (3, 1);

        ASSERT_GE (odd.channel (0).size(), whole.channel (0).size());
        for (size_t i = 0; i < whole.channel (0).size(); ++i)
            ASSERT_EQ (odd.channel (0)[i], whole.channel (0)[i]) << "sample " << i;
    }
}

TEST (Render, DrumSendsReachTheEffectsRawNotAsFluidSynthsOwnReverb)
{
    // A 10 ms click on the drum part with full sends: the raw send lasts as
    // long as the click, where a reverb's output would ring on for seconds.
    RunningEngine r;
    auto* fluid = FluidSynthApi::get();
    fluid->fluid_synth_cc (r.engine.synth, 9, 91, 127);
    fluid->fluid_synth_cc (r.engine.synth, 9, 93, 127);

    std::vector<float> reverbSend, chorusSend;

    for (int block = 0; block < 100; ++block)
    {
        r.render (512, block == 0 ? events ({ { noteOn (10, 60), 0 } }) : juce::MidiBuffer());
        const auto* sends = r.engine.sendStorage.data();
        reverbSend.insert (reverbSend.end(), sends + 18 * 512, sends + 19 * 512);
        chorusSend.insert (chorusSend.end(), sends + 19 * 512, sends + 20 * 512);
    }

    EXPECT_GT (peak (reverbSend.data(), 2048), 0.001f);
    EXPECT_GT (peak (chorusSend.data(), 2048), 0.001f);
    EXPECT_EQ (peak (reverbSend.data() + 9600, (int) reverbSend.size() - 9600), 0.0f);
    EXPECT_EQ (peak (chorusSend.data() + 9600, (int) chorusSend.size() - 9600), 0.0f);

    // The raw send follows the dry signal sample by sample.
    const auto& dryLeft = r.channel (0);
    const auto sendStart = firstAbove (reverbSend.data(), (int) reverbSend.size());
    EXPECT_EQ (sendStart, firstAbove (dryLeft.data(), (int) dryLeft.size()));
}

TEST (Render, OnlyDrumPartsTakeSendsFromTheSynthesiser)
{
    // A melodic part's sends come from its equalised signal, so the
    // synthesiser's own sends of its voices are held at nothing: through a
    // switch to a drum kit and back, and through a reset of all controllers,
    // which clears the synthesiser's channel offsets.
    RunningEngine r;
    auto* fluid = FluidSynthApi::get();
    fluid->fluid_synth_cc (r.engine.synth, 0, 91, 127);
    fluid->fluid_synth_cc (r.engine.synth, 0, 93, 127);

    auto bank = [] (int msb) { return juce::MidiMessage::controllerEvent (1, 0, msb); };
    auto program = juce::MidiMessage::programChange (1, 0);

    struct Step { const char* what; juce::MidiBuffer midi; bool sends; };
    const Step steps[] =
    {
        { "melodic",                events ({ { noteOn (1, 60), 0 } }),                                               false },
        { "drum kit",               events ({ { bank (120), 0 }, { program, 0 }, { noteOn (1, 60), 0 } }),           true  },
        { "melodic again",          events ({ { bank (121), 0 }, { program, 0 }, { noteOn (1, 62), 0 } }),           false },
        { "reset all controllers",  events ({ { juce::MidiMessage::controllerEvent (1, 121, 0), 0 },
                                              { noteOn (1, 64), 0 } }),                                              false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto from = r.channel (0).size();
        std::vector<float> reverbSend, chorusSend;

        for (int block = 0; block < 8; ++block)
        {
            // What the synthesiser adds in each pass: the engine itself
            // clears only a drum part's sends, the ones it reads.
            std::fill (r.engine.sendStorage.begin(), r.engine.sendStorage.end(), 0.0f);
            r.render (512, block == 0 ? step.midi : juce::MidiBuffer());
            const auto* sends = r.engine.sendStorage.data();
            constexpr auto frames = SoundEngine::passFrames;
            reverbSend.insert (reverbSend.end(), sends, sends + frames);
            chorusSend.insert (chorusSend.end(), sends + frames, sends + 2 * frames);
        }

        EXPECT_GT (peak (r.channel (0).data() + from, (int) (r.channel (0).size() - from)), 0.001f);
        // FluidSynth ramps each of a new voice's levels over its first 64
        // frames from where the voice it reuses left them: a melodic note
        // that reuses a drum voice glides its sends down to nothing.
        constexpr int ramp = 64;
        EXPECT_EQ (peak (reverbSend.data() + ramp, (int) reverbSend.size() - ramp) > 0.0f, step.sends);
        EXPECT_EQ (peak (chorusSend.data() + ramp, (int) chorusSend.size() - ramp) > 0.0f, step.sends);
        r.render (512, events ({ { juce::MidiMessage::allNotesOff (1), 0 } }));
        r.renderFor (48000);
    }
}

TEST (Render, BuffersLeftClearAreNotClearedAgainAndSoundTheSame)
{
    // The engine clears a part's synthesiser buffers and an output's send
    // buses only where the last pass may have left something in them. An
    // engine whose buffers are all cleared before every pass must sound the
    // same to the bit: through passes of every length, a note's end, an
    // equaliser ringing on after its input stops, a part on output 2 that
    // turns into a drum kit and back, and back into a kit while the drum
    // note it played as a kit still rings (its sends were not cleared in
    // between, as a melodic part's sends are not read). With one stereo bus,
    // outputs 2 to 4 play on output 1's channels.
    auto bank = [] (int msb) { return juce::MidiMessage::controllerEvent (3, 0, msb); };
    auto program = juce::MidiMessage::programChange (3, 0);

    struct Step { int frames; juce::MidiBuffer midi; int blocks = 200; };
    const Step steps[] =
    {
        { 512, events ({ { noteOn (1, 60), 0 }, { noteOn (2, 45), 0 }, { noteOn (10, 38), 0 } }) },
        { 100, events ({ { juce::MidiMessage::noteOff (1, 60), 0 }, { juce::MidiMessage::noteOff (2, 45), 0 } }) },
        { 37,  events ({ { bank (120), 0 }, { program, 0 } }) },
        { 300, events ({ { noteOn (3, 40), 0 } }) },
        { 512, events ({ { bank (121), 0 }, { program, 0 }, { noteOn (3, 64), 0 }, { noteOn (1, 67), 0 } }) },
        { 64,  events ({ { bank (120), 0 }, { program, 0 }, { noteOn (3, 49), 0 } }), 3 },
        { 64,  events ({ { bank (121), 0 }, { program, 0 } }), 3 },
        { 64,  events ({ { bank (120), 0 }, { program, 0 } }) },
    };

    const int pattern[] = { 512, 1, 100, 512, 37, 511, 64 };

    for (const int numChannels : { 8, 2 })
    {
        SCOPED_TRACE (numChannels);
        RunningEngine skipping (48000.0, numChannels), clearing (48000.0, numChannels);

        for (auto* r : { &skipping, &clearing })
        {
            r->engine.parts[1].eqOn = true;
            r->engine.parts[1].eqBass = 76;
            r->engine.partOutput[2] = 1;
        }

        for (const auto& step : steps)
        {
            for (int block = 0; block < step.blocks; ++block)
            {
                // Blocks of at most a pass, with their events at the start: one pass each.
                const auto frames = block == 0 ? step.frames : pattern[block % (int) std::size (pattern)];

                for (auto* storage : { &clearing.engine.dryStorage, &clearing.engine.sendStorage })
                    std::fill (storage->begin(), storage->end(), 0.0f);

                std::memset (clearing.engine.busBuffers, 0, sizeof (clearing.engine.busBuffers));

                skipping.render (frames, block == 0 ? step.midi : juce::MidiBuffer());
                clearing.render (frames, block == 0 ? step.midi : juce::MidiBuffer());
            }
        }

        EXPECT_GT (peak (skipping.channel (0).data(), (int) skipping.channel (0).size()), 0.01f);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto& a = skipping.channel (channel);
            const auto& b = clearing.channel (channel);
            ASSERT_EQ (a.size(), b.size());
            EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0) << "channel " << channel;
        }
    }
}

TEST (Render, AnOutputNoPartUsesKeepsItsEffectsForATwelveSecondTail)
{
    // The counters are read after a pass has run the effects: a used output
    // is always one pass into a fresh tail.
    RunningEngine r;
    r.render (512);
    EXPECT_EQ (r.engine.tailRemaining[0], r.engine.tailLength - 512);
    EXPECT_EQ (r.engine.tailRemaining[1], 0);

    for (auto& output : r.engine.partOutput)
        output = 1;

    r.render (512);
    EXPECT_EQ (r.engine.tailRemaining[0], r.engine.tailLength - 1024);
    EXPECT_EQ (r.engine.tailRemaining[1], r.engine.tailLength - 512);

    r.renderFor (12 * 48000);
    EXPECT_LE (r.engine.tailRemaining[0], 0);
    EXPECT_EQ (r.engine.tailRemaining[1], r.engine.tailLength - 512);
}

TEST (Render, VoiceCountsFollowTheSynthesiser)
{
    RunningEngine r;
    r.render (512, events ({ { noteOn (1, 60), 0 }, { noteOn (1, 64), 0 }, { noteOn (2, 67), 0 } }));
    EXPECT_EQ (r.engine.voicesNow.load(), 3);
    EXPECT_EQ (r.engine.voicePeak.load(), 3);

    r.render (512, events ({ { juce::MidiMessage::noteOff (1, 60), 0 } }));
    r.renderFor (48000);
    EXPECT_LT (r.engine.voicesNow.load(), 3);
    EXPECT_EQ (r.engine.voicePeak.load(), 3);
}

TEST (Render, PartsWithoutVoicesAreSkippedAndSoundAsPassingEveryBuffer)
{
    // The synthesiser is handed only the buffers of parts whose voices may
    // sound. An engine that hands it every buffer in every block must sound
    // the same to the bit, through a seeded stream of what ends voices at
    // awkward moments: notes a millisecond long, one-shot drums, releases
    // that end inside passes off the synthesiser's 64-frame raster, all
    // sounds off, mutes, parts turning into kits and back, an equaliser
    // ringing on after its part falls silent, and bursts under the sustain
    // pedal that steal voices. Blocks shorter than the frames the
    // synthesiser left over hand out frames of voices gone since.
    struct Case { double rate; int blocks; };
    const Case cases[] = { { 48000.0, 3000 }, { 192000.0, 800 } };
    const int sizes[] = { 1, 37, 63, 64, 65, 100, 255, 511, 512, 700, 1024 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SkipComparison compare (c.rate);
        juce::Random random (0x5eed);

        compare.forBoth ([] (RunningEngine& r)
        {
            r.engine.partOutput[9] = 2;
            r.engine.parts[2].eqOn = true;      // rings on after its part falls silent
            r.engine.parts[2].eqBass = 76;
        });

        for (int block = 0; block < c.blocks; ++block)
        {
            const auto frames = sizes[random.nextInt ((int) std::size (sizes))];
            juce::MidiBuffer midi;

            auto at = [&] { return random.nextInt (frames); };
            auto channel = [&] { return 1 + (random.nextBool() ? 9 : random.nextInt (16)); };

            for (int n = random.nextInt (4); --n >= 0;)
            {
                const auto roll = random.nextInt (100);
                const auto ch = channel();

                if (roll < 45)
                    midi.addEvent (juce::MidiMessage::noteOn (ch, 30 + random.nextInt (60), (juce::uint8) (1 + random.nextInt (127))), at());
                else if (roll < 80)
                    midi.addEvent (juce::MidiMessage::allNotesOff (ch), at());
                else if (roll < 84)
                    midi.addEvent (juce::MidiMessage::allSoundOff (ch), at());
                else if (roll < 88)
                    midi.addEvent (juce::MidiMessage::controllerEvent (ch, 64, random.nextBool() ? 127 : 0), at());
                else if (roll < 92)
                {
                    const auto position = at();
                    midi.addEvent (juce::MidiMessage::controllerEvent (ch, 0, random.nextBool() ? 120 : 121), position);
                    midi.addEvent (juce::MidiMessage::programChange (ch, 0), position);
                }
                else if (roll < 96)
                    midi.addEvent (juce::MidiMessage::controllerEvent (ch, random.nextBool() ? 91 : 93, random.nextInt (128)), at());
                else if (roll < 98)
                {
                    // More than the synthesiser's 256 voices, held.
                    const auto position = at();

                    for (int part = 1; part <= 3; ++part)
                    {
                        midi.addEvent (juce::MidiMessage::controllerEvent (part, 64, 127), position);

                        for (int key = 20; key < 120; ++key)
                            midi.addEvent (juce::MidiMessage::noteOn (part, key, (juce::uint8) 90), position);
                    }
                }
                else
                {
                    const auto part = random.nextInt (16);
                    const auto mute = random.nextBool();
                    compare.forBoth ([&] (RunningEngine& r) { r.engine.muted[(size_t) part] = mute; });
                }
            }

            compare.render (frames, midi);
        }

        // Part 10 plays on output 3, every other part on output 1; outputs 2
        // and 4 carry nothing.
        compare.expectSameSound ({ 0, 1, 4, 5 }, c.blocks / 4);
    }
}

TEST (Render, AMonoPartsLegatoReturnOnANoteOffSoundsAsPassingEveryBuffer)
{
    // In mono and legato play the synthesiser itself starts the voices of
    // the key still held when the later key is let go: a note-off that
    // starts a voice, with no note-on through the engine. Here the held
    // keys' voices were cut by an all-sound-off, so no voice of the part is
    // listed when the voice list is read.
    struct Case { const char* name; int controller; int value; };
    const Case cases[] = { { "mono mode", 126, 1 }, { "legato switch", 68, 127 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SkipComparison compare;

        compare.render (512, events ({ { juce::MidiMessage::controllerEvent (1, c.controller, c.value), 0 },
                                       { noteOn (1, 60), 1 },
                                       { noteOn (1, 64), 2 } }));
        compare.render (512, events ({ { juce::MidiMessage::allSoundOff (1), 0 } }));
        compare.renderFor (4096);                                       // the voice list is read meanwhile
        EXPECT_TRUE (compare.skipped (0)) << "part 1 is left out when its note-off comes";
        compare.render (512, events ({ { juce::MidiMessage::noteOff (1, 64), 100 } }));
        compare.renderFor (4096);
        compare.expectSameSound ({ 0, 1 });
    }
}

TEST (Render, SeededStreamWithNoteOffsResetsAndModesSoundsAsPassingEveryBuffer)
{
    // The seeded comparison again, with what it leaves out: plain note-offs,
    // mono and poly modes and the legato switch, GM resets between blocks,
    // and empty blocks.
    const int sizes[] = { 0, 1, 37, 63, 64, 65, 100, 255, 511, 512, 700, 1024 };
    SkipComparison compare;
    juce::Random random (0x1e6a70);

    for (int block = 0; block < 1000; ++block)
    {
        const auto frames = sizes[random.nextInt ((int) std::size (sizes))];
        juce::MidiBuffer midi;
        auto at = [&] { return frames > 0 ? random.nextInt (frames) : 0; };

        for (int n = random.nextInt (5); --n >= 0;)
        {
            const auto roll = random.nextInt (100);
            const auto ch = 1 + random.nextInt (4);

            if (roll < 35)
                midi.addEvent (juce::MidiMessage::noteOn (ch, 50 + random.nextInt (12), (juce::uint8) (1 + random.nextInt (127))), at());
            else if (roll < 75)
                midi.addEvent (juce::MidiMessage::noteOff (ch, 50 + random.nextInt (12)), at());
            else if (roll < 80)
                midi.addEvent (juce::MidiMessage::allSoundOff (ch), at());
            else if (roll < 84)
                midi.addEvent (juce::MidiMessage::controllerEvent (ch, 64, random.nextBool() ? 127 : 0), at());
            else if (roll < 92)
            {
                const int modes[][2] = { { 126, 1 }, { 127, 0 }, { 68, 127 }, { 68, 0 } };
                const auto& m = modes[random.nextInt (4)];
                midi.addEvent (juce::MidiMessage::controllerEvent (ch, m[0], m[1]), at());
            }
            else if (roll < 96)
                compare.forBoth ([] (RunningEngine& r) { r.engine.resetGm2(); });
        }

        compare.render (frames, midi);
    }

    compare.expectSameSound ({ 0, 1 }, 250);
}

TEST (Render, AMutedMonoPartStaysSilentWhenANoteOffReturnsToAHeldKey)
{
    // Muting cuts the part's voices, but the synthesiser still remembers
    // the keys held in mono play: letting go of the later one would start
    // the earlier one again, on a part that is muted.
    RunningEngine r;
    r.render (512, events ({ { juce::MidiMessage::controllerEvent (1, 91, 0), 0 },
                             { juce::MidiMessage::controllerEvent (1, 126, 1), 0 },
                             { noteOn (1, 60), 1 }, { noteOn (1, 64), 2 } }));
    r.engine.muted[0] = true;
    r.renderFor (4096);
    const auto from = r.channel (0).size();
    r.render (512, events ({ { juce::MidiMessage::noteOff (1, 64), 0 } }));
    r.renderFor (4096);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (peak (r.channel (c).data() + from, (int) (r.channel (c).size() - from)), 0.0f) << "channel " << c;
}

TEST (Render, ADecayingMonoSoloPlayedLegatoSoundsAsPassingEveryBuffer)
{
    // Ordinary legato playing on a mono part with a sound that dies away
    // while its key is held (a mallet or a plucked string): both held keys
    // have fallen silent and their voices ended when the later key is let
    // go, and the synthesiser strikes the earlier key again, from the
    // note-off alone.
    SoundFontWriter::Bank bank;
    bank.presets.push_back ({ 0, 0, "Plucked Sine", { { 0, 127, SoundFontWriter::Waveform::sine, 69, 0.1f } } });
    const juce::TemporaryFile bankFile (".sf2");
    ASSERT_TRUE (SoundFontWriter::write (bankFile.getFile(), bank));

    SkipComparison compare;

    compare.forBoth ([&bankFile] (RunningEngine& r)
    {
        EXPECT_EQ (r.engine.changeSoundBank (bankFile.getFile().getFullPathName(), false), "");
    });

    compare.render (512, events ({ { juce::MidiMessage::controllerEvent (1, 126, 1), 0 }, { noteOn (1, 60), 10 } }));
    compare.render (512, events ({ { noteOn (1, 64), 10 } }));
    compare.renderFor (48000);
    compare.forBoth ([] (RunningEngine& r) { EXPECT_EQ (r.engine.voicesNow.load(), 0) << "both held keys have died away"; });
    EXPECT_TRUE (compare.skipped (0)) << "part 1 is left out when its note-off comes";
    compare.render (512, events ({ { juce::MidiMessage::noteOff (1, 64), 100 } }));
    compare.renderFor (8192);

    const auto from = 512 * 2 + 48000;
    EXPECT_GT (peak (compare.plain.channel (0).data() + from, 2048), 0.01f) << "the earlier key sounds again";
    compare.expectSameSound ({ 0, 1 });
}
