/*
 * Tests for SoundEngine's start-up, each run against a TestProductFolder that normally holds the
 * default bank. A test may first choose a bank with changeSoundBank, then call start with a sample
 * rate. It then checks the status text, the engine's public fields, and the live FluidSynth
 * synthesiser, either directly through FluidSynthApi or through FluidProbe. The tests cover a
 * fallback to the default bank, a stopped engine when no bank exists, reuse of the synthesiser at
 * the same rate, and rebuilding it at a new rate.
 */
#include "engine/SoundEngine.h"
#include "support/FluidProbe.h"
#include "support/TestProductFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Gives an empty string when FluidSynthApi::get returns null, so expected status strings then
    // carry no version and the comparisons fail instead of crashing.
    juce::String libraryVersion()
    {
        auto* fluid = FluidSynthApi::get();
        return fluid != nullptr ? juce::String (fluid->fluid_version_str()) : juce::String();
    }

    // Builds the expected running status; for bank "My.Bank" at rate "44100" it gives "FluidSynth
    // <version>, My.Bank, 44100 Hz".
    juce::String runningStatus (const juce::String& bank, const juce::String& rate)
    {
        return "FluidSynth " + libraryVersion() + ", " + bank + ", " + rate + " Hz";
    }
}

//==============================================================================
TEST (EngineStart, NotStartedUntilPrepared)
{
    TestProductFolder product;
    SoundEngine engine;

    EXPECT_EQ (engine.getStatusText(), "Sound engine not started");
    EXPECT_EQ (engine.synth, nullptr);

    // Every channel is filled with 0.5, so the zero-magnitude checks below pass only if the
    // unstarted engine clears the buffer, even with a note-on pending.
    juce::AudioBuffer<float> buffer (8, 256);
    buffer.applyGain (0.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, buffer.getNumSamples());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    engine.renderBlock (buffer, midi);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        EXPECT_EQ (buffer.getMagnitude (c, 0, buffer.getNumSamples()), 0.0f) << "channel " << c;
}

TEST (EngineStart, RunningStatusNamesLibraryBankAndRate)
{
    TestProductFolder product;
    SoundEngine engine;
    engine.start (48000.0);

    ASSERT_NE (engine.synth, nullptr) << engine.getStatusText();
    EXPECT_TRUE (libraryVersion().startsWith ("2."));
    EXPECT_EQ (engine.getStatusText(), runningStatus (SoundEngine::defaultBankLabel, "48000"));
    EXPECT_EQ (engine.sampleRate, 48000.0);
    EXPECT_NE (engine.soundFontId, -1);
    // The tail is twelve seconds of samples: 48000 * 12 = 576000.
    EXPECT_EQ (engine.tailLength, 48000 * 12);
    EXPECT_EQ (engine.presetName (128, 0), "Test Kit") << "names are trimmed";
    EXPECT_EQ (engine.presetName (1, 0), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Sine"))) << "names are Latin-1";
    // A bank and program with no preset gives an empty name.
    EXPECT_EQ (engine.presetName (0, 127), "");
}

TEST (EngineStart, ChosenBankFallsBackToDefaultWithANote)
{
    TestProductFolder product;

    // missing says whether the file is left unwritten; note is the text expected between the
    // chosen name and the default bank label.
    struct Case { const char* name; bool missing; const char* note; };
    const Case cases[] = {
        { "missing.sf2",    true,  " not found, " },
        { "damaged.sf2",    false, " unreadable, " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chosen = product.folder().getChildFile (c.name);

        if (! c.missing)
            product.writeDamaged (c.name, SoundFontWriter::Damage::truncated);

        SoundEngine engine;
        engine.changeSoundBank (chosen.getFullPathName(), true);
        engine.start (48000.0);

        ASSERT_NE (engine.synth, nullptr);
        EXPECT_EQ (engine.getStatusText(),
                   runningStatus (juce::String (c.name) + c.note + SoundEngine::defaultBankLabel, "48000"));
        // The chosen path is still reported even though the default bank is the one that loaded.
        EXPECT_EQ (engine.getSoundBankPath(), chosen.getFullPathName()) << "the saved state keeps the chosen bank";
        EXPECT_EQ (engine.presetName (0, 0), "Test Sine") << "the default bank plays";
    }
}

TEST (EngineStart, ChosenBankLoadsWithItsFileNameAsLabel)
{
    TestProductFolder product;
    const auto chosen = product.writeBank ("My.Bank.sf2");

    SoundEngine engine;
    engine.changeSoundBank (chosen.getFullPathName(), true);
    engine.start (44100.0);

    EXPECT_EQ (engine.getStatusText(), runningStatus ("My.Bank", "44100"));
}

TEST (EngineStart, NoBankAtAllLeavesTheEngineStopped)
{
    // With false, the folder has no default bank, so the first block finds nothing to load.
    TestProductFolder product (false);

    {
        SoundEngine engine;
        engine.start (48000.0);
        EXPECT_EQ (engine.synth, nullptr);
        EXPECT_EQ (engine.getStatusText(), "Sound bank not found: " + product.defaultBank().getFullPathName());
    }

    {
        const auto chosen = product.folder().getChildFile ("gone.sf2");
        SoundEngine engine;
        engine.changeSoundBank (chosen.getFullPathName(), true);
        engine.start (48000.0);
        EXPECT_EQ (engine.synth, nullptr);
        // A failed start leaves the rate at 0.0 and the font id at -1, the same as an engine that
        // was never started.
        EXPECT_EQ (engine.sampleRate, 0.0);
        EXPECT_EQ (engine.soundFontId, -1);
        EXPECT_EQ (engine.getStatusText(), "Sound bank not found: " + chosen.getFullPathName());
    }
}

TEST (EngineStart, SameRateKeepsTheRunningSynthesiser)
{
    TestProductFolder product;
    SoundEngine engine;
    engine.start (48000.0);
    ASSERT_NE (engine.synth, nullptr);

    auto* fluid = FluidSynthApi::get();
    fluid->fluid_synth_noteon (engine.synth, 0, 69, 100);
    const auto voices = fluid->fluid_synth_get_active_voice_count (engine.synth);
    ASSERT_GT (voices, 0);

    // The same rate must not rebuild the synthesiser: the sounding note keeps its voices, while a
    // new one would report zero.
    engine.start (48000.0);
    EXPECT_EQ (fluid->fluid_synth_get_active_voice_count (engine.synth), voices) << "a new synthesiser has no voices";
}

TEST (EngineStart, NewRateRestartsAndKeepsThePartSettings)
{
    TestProductFolder product;
    SoundEngine engine;
    engine.start (48000.0);

    // Settings the first synthesiser never heard: only the restart's sending
    // of the parts can bring them to the new one.
    engine.parts[3].level = 42;
    engine.parts[3].pan = 20;
    engine.parts[3].coarse = 70;
    engine.parts[3].portamentoTime = 99;
    engine.parts[3].cutoff = 0;
    engine.parts[3].mono = true;
    engine.muted[2] = true;
    engine.soloed[4] = true;
    engine.partOutput[7] = 3;
    // Snapshot of every part, compared after the restart.
    const auto before = engine.parts;

    auto* fluid = FluidSynthApi::get();
    fluid->fluid_synth_noteon (engine.synth, 0, 69, 100);

    // The new rate rebuilds the synthesiser, so the note sent above is gone.
    engine.start (96000.0);

    ASSERT_NE (engine.synth, nullptr);
    EXPECT_EQ (fluid->fluid_synth_get_active_voice_count (engine.synth), 0);
    EXPECT_EQ (engine.sampleRate, 96000.0);
    EXPECT_EQ (engine.getStatusText(), runningStatus (SoundEngine::defaultBankLabel, "96000"));
    EXPECT_TRUE (engine.parts == before);
    EXPECT_TRUE (engine.muted[2]);
    EXPECT_TRUE (engine.soloed[4]);
    EXPECT_EQ (engine.partOutput[7], 3);

    // The new synthesiser plays them.
    FluidProbe probe;
    // Controllers 7, 10 and 5 are MIDI volume, pan and portamento time, carrying level 42, pan 20
    // and time 99.
    EXPECT_EQ (probe.cc (engine.synth, 3, 7), 42);
    EXPECT_EQ (probe.cc (engine.synth, 3, 10), 20);
    EXPECT_EQ (probe.cc (engine.synth, 3, 5), 99);
    // Coarse 70 reaches the generator as 6, that is, offset by 64.
    EXPECT_EQ (probe.gen (engine.synth, 3, 51), 6.0f);          // coarse tune
    EXPECT_EQ (probe.gen (engine.synth, 3, 8), -3840.0f);       // filter cut-off
    EXPECT_EQ (probe.channelMode (engine.synth, 3), 3);          // mono
    // Part 2 is muted, yet its volume controller stays at its default.
    EXPECT_EQ (probe.cc (engine.synth, 2, 7), 100) << "other parts keep their defaults";
}

TEST (EngineStart, ConstructionHoldsTheGm2DefaultSet)
{
    // No product folder is made, because construction alone sets these defaults without loading a
    // bank.
    SoundEngine engine;

    for (int p = 0; p < SoundEngine::numParts; ++p)
    {
        SCOPED_TRACE (p);
        // Only part 9 is a drum part, with bank MSB 120; every other part uses 121, and the
        // pending MSBs match.
        EXPECT_EQ (engine.parts[(size_t) p].drum, p == 9);
        EXPECT_EQ (engine.parts[(size_t) p].bankMsb, p == 9 ? 120 : 121);
        EXPECT_EQ (engine.pendingBankMsb[(size_t) p], p == 9 ? 120 : 121);
    }

    EXPECT_EQ (engine.parts[9].drumNotes[36].reverb, 20);

    // Effect and system settings are packed into atomic words; unpacked, they must equal
    // default-constructed settings.
    const auto effects = SettingsWords::unpackEffects (engine.effectsWord.load());
    EXPECT_EQ (effects, EffectSettings{});
    const auto system = SettingsWords::unpackSystem (engine.systemWord.load());
    EXPECT_EQ (system, SystemSettings{});
}
