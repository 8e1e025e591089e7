/*
 * Renders a generated General MIDI song through the built plug-in with the system's General MIDI
 * soundfont linked in as the default bank, then checks the audio files the render host writes.
 * writeSong builds a four-second sequence on channels 1, 2, 3 and 10 and saves it as a Standard
 * MIDI File. The test links the bank into a temporary data folder, points ORVANTA_DATA_DIR at it
 * for the child process, runs the host and reads back all four outputs; where the soundfont is not
 * installed it is skipped.
 */
#include "support/RenderHostRunner.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/WavReader.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

// A General MIDI song through the real bundle with Debian's full GM bank as
// the default bank, as a user of this build hears it.
namespace
{
    const juce::File debianBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    juce::File writeSong (const juce::File& folder)
    {
        juce::MidiMessageSequence track;
        // 500000 microseconds per quarter note is 120 bpm, so at 480 ticks per quarter a beat
        // lasts half a second and 3840 ticks make four seconds.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);

        //                          channel program
        const int programs[][2] = { { 1, 0 }, { 2, 48 }, { 3, 33 } };
        for (const auto& [channel, program] : programs)
            track.addEvent (juce::MidiMessage::programChange (channel, program), 0);

        // A bar of chords, bass and drums: 480 ticks per quarter at 120 bpm.
        for (int beat = 0; beat < 8; ++beat)
        {
            const auto at = beat * 480.0;
            track.addEvent (juce::MidiMessage::noteOn (10, beat % 2 == 0 ? 36 : 38, (juce::uint8) 100), at);
            track.addEvent (juce::MidiMessage::noteOff (10, beat % 2 == 0 ? 36 : 38), at + 120);
            track.addEvent (juce::MidiMessage::noteOn (10, 42, (juce::uint8) 80), at);
            track.addEvent (juce::MidiMessage::noteOff (10, 42), at + 60);
            // The bass plays key 36 on beats 0 to 3 and key 41 (36 + 5) on beats 4 to 7, each note
            // held 400 of the beat's 480 ticks.
            track.addEvent (juce::MidiMessage::noteOn (3, 36 + (beat / 4) * 5, (juce::uint8) 100), at);
            track.addEvent (juce::MidiMessage::noteOff (3, 36 + (beat / 4) * 5), at + 400);
        }

        for (int key : { 60, 64, 67 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
            track.addEvent (juce::MidiMessage::noteOff (1, key), 1900);
            track.addEvent (juce::MidiMessage::noteOn (2, key + 12, (juce::uint8) 70), 1920);
            track.addEvent (juce::MidiMessage::noteOff (2, key + 12), 3800);
        }

        track.addEvent (juce::MidiMessage::endOfTrack(), 3840);
        track.updateMatchedPairs();
        track.sort();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (track);

        const auto result = folder.getChildFile ("song.mid");
        juce::FileOutputStream stream (result);
        EXPECT_TRUE (file.writeTo (stream));
        return result;
    }
}

TEST (GmBankRender, ASongPlaysOnOutput1WithDebiansBank)
{
    if (! debianBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    const auto folder = createTemporaryFolder ("orvanta-gm");
    ASSERT_TRUE (folder.isDirectory());
    const auto product = folder.getChildFile ("product");
    product.createDirectory();
    ASSERT_TRUE (debianBank.createSymbolicLink (product.getChildFile (ORVANTA_DEFAULT_BANK_FILE), true));
    const ScopedEnvironmentVariable dataDir ("ORVANTA_DATA_DIR", product.getFullPathName());

    const auto out = folder.getChildFile ("out");
    const auto run = RenderHostRunner::run (RenderHostRunner::renderArgs (writeSong (folder), out));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_GT (run["realtime.factor"].getDoubleValue(), 1.0) << "offline rendering runs faster than real time";

    const WavReader output1 (out.getChildFile ("out1.wav"));
    // 24000 samples per half second assumes the render runs at 48 kHz; the eight windows then
    // cover the whole four-second song.
    ASSERT_TRUE (output1.isValid()) << output1.getError();

    // Every half second of the song sounds, and nothing clips.
    for (int half = 0; half < 8; ++half)
        EXPECT_GT (output1.getRms (0, half * 24000, 24000), 1.0e-3) << "half second " << half;

    for (const auto peak : output1.getPeakPerChannel())
        EXPECT_LT (peak, 1.0f);

    // No part is routed away from output 1, so outputs 2 to 4 must hold exact digital silence, not
    // merely quiet.
    for (int bus = 2; bus <= 4; ++bus)
    {
        const WavReader silent (out.getChildFile ("out" + juce::String (bus) + ".wav"));
        for (const auto peak : silent.getPeakPerChannel())
            EXPECT_EQ (peak, 0.0f) << "output " << bus;
    }

    // Reached only when no ASSERT failed; an ASSERT returns early and leaves the folder behind.
    folder.deleteRecursively();
}
