/*
 * Runs the render host as a child process against the built VST3 bundle and checks what it reports
 * and what it writes. Before each test the fixture creates a temporary folder and a one-second
 * MIDI file, and it deletes the folder afterwards; a TestProductFolder member supplies the data
 * folder the child finds. Tests extend the argument list from renderArgs and run the host. They
 * then look up its report by key through Run's operator[] and read the WAV file it wrote for each
 * output bus.
 */
#include "support/TestProductFolder.h"
#include "support/RenderHostRunner.h"
#include "support/WavReader.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>

// The render host loads the built bundle the way a DAW does: through the VST3
// factory, with all four output buses enabled, offline.
namespace
{
    // Which outputs the test MIDI file has to sound on, with the test bank as
    // the default bank: every part plays on output 1 until told otherwise.
    constexpr std::array<bool, 4> soundingOutputs { true, false, false, false };
    constexpr float silenceLevel = 1.0e-5f;   // -100 dBFS

    // The MIDI file: 960 ticks per quarter at 120 bpm, so 1920 ticks per second.
    constexpr int ticksPerQuarter = 960;
    // End of track at 1920 ticks: 120 bpm is 2 quarters per second, at 960 ticks per quarter, and
    // writeMidiFile computes the tick from this value.
    constexpr double midiSeconds = 1.0;       // its end-of-track marker

    using HostRun = RenderHostRunner::Run;
    // Used directly only by the run without an output folder, which builds its own arguments
    // instead of calling renderArgs.
    const juce::File vst3Bundle = RenderHostRunner::vst3Bundle();
}

class RenderHostTest : public testing::Test
{
protected:
    // Runs after the product member is built, so the data folder exists before any MIDI file or
    // output path is made.
    void SetUp() override
    {
        folder = createTemporaryFolder ("orvanta-renderhost");
        ASSERT_TRUE (folder.isDirectory());

        // Not created here: the host writes into it, and the failure test checks that nothing
        // appears in it.
        outFolder = folder.getChildFile ("out");

        midiFile = writeMidiFile();
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    /** Notes on channels 1, 2 and 10 inside the first second, then end of track. */
    juce::File writeMidiFile() const
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);

        //              channel note  on    off
        const int notes[][4] = { {  1,  60,    0,  960 },
                                 {  2,  64,  480, 1440 },
                                 { 10,  38,  960, 1200 } };

        for (const auto& n : notes)
        {
            // Each row is channel, key, on tick, off tick; at 1920 ticks per second channel 1
            // sounds from 0 to 0.5 s, channel 2 from 0.25 to 0.75 s and channel 10 from 0.5 to
            // 0.625 s.
            track.addEvent (juce::MidiMessage::noteOn (n[0], n[1], (juce::uint8) 100), n[2]);
            track.addEvent (juce::MidiMessage::noteOff (n[0], n[1]), n[3]);
        }

        track.addEvent (juce::MidiMessage::endOfTrack(), midiSeconds * 2 * ticksPerQuarter);
        track.sort();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);
        file.addTrack (track);

        const auto result = folder.getChildFile ("notes.mid");
        juce::FileOutputStream stream (result);
        EXPECT_TRUE (stream.openedOk());
        EXPECT_TRUE (file.writeTo (stream));
        return result;
    }

    juce::StringArray renderArgs() const
    {
        return RenderHostRunner::renderArgs (midiFile, outFolder);
    }

    static HostRun runHost (const juce::StringArray& args)
    {
        return RenderHostRunner::run (args);
    }

    // The child inherits ORVANTA_DATA_DIR from this process.
    TestProductFolder product;
    juce::File folder, outFolder, midiFile;
};

//==============================================================================
TEST_F (RenderHostTest, ReportsFourStereoOutputsAndMidiInput)
{
    const auto run = runHost (renderArgs());
    ASSERT_EQ (run.exitCode, 0) << run.output;

    EXPECT_EQ (run["plugin.name"], "Orvanta");
    EXPECT_EQ (run["input.buses"], "0");
    EXPECT_EQ (run["output.buses"], "4");

    for (int bus = 1; bus <= 4; ++bus)
    {
        SCOPED_TRACE (bus);
        const auto prefix = "output." + juce::String (bus);
        EXPECT_EQ (run[prefix + ".name"], "Output " + juce::String (bus));
        EXPECT_EQ (run[prefix + ".channels"], "2");
    }

    EXPECT_EQ (run["midi.input"], "yes");
    // Six is the three note-ons plus the three note-offs; the tempo and end-of-track meta events
    // are not counted.
    EXPECT_EQ (run["midi.events"], "6");
    EXPECT_GT (run["parameters"].getIntValue(), 0);
    EXPECT_GT (run["realtime.factor"].getDoubleValue(), 0.0);
}

TEST_F (RenderHostTest, WritesEachOutputBusToItsOwnFileOfTheMidiLengthPlusTail)
{
    struct Case { double rate; int block; int bits; double tail; };

    // Block sizes that do not divide the length leave a short last block.
    const Case cases[] = { { 48000.0,  512, 32, 0.5  },
                           { 44100.0,  100, 24, 0.25 },
                           { 96000.0, 4096, 16, 0.0  } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, block " + juce::String (c.block) + ", "
                      + juce::String (c.bits) + " bits, tail " + juce::String (c.tail));

        auto args = renderArgs();
        args.addArray ({ "--rate", juce::String (c.rate), "--block", juce::String (c.block),
                         "--bits", juce::String (c.bits), "--tail", juce::String (c.tail) });

        const auto run = runHost (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The two parts are rounded separately, then added: at 44100 Hz with a 0.25 s tail that is
        // 44100 + 11025 = 55125 samples, which 100-sample blocks end with a last block of 25.
        const auto expectedSamples = juce::roundToInt (midiSeconds * c.rate) + juce::roundToInt (c.tail * c.rate);
        EXPECT_EQ (run["duration.samples"], juce::String (expectedSamples));

        for (int bus = 0; bus < 4; ++bus)
        {
            SCOPED_TRACE ("output " + juce::String (bus + 1));
            const auto file = outFolder.getChildFile ("out" + juce::String (bus + 1) + ".wav");
            EXPECT_EQ (run["output." + juce::String (bus + 1) + ".file"], file.getFullPathName());

            const WavReader wav (file);
            ASSERT_TRUE (wav.isValid()) << wav.getError();
            EXPECT_EQ (wav.getSampleRate(), c.rate);
            EXPECT_EQ (wav.getBitsPerSample(), c.bits);
            // The 32-bit case is written as floating point, and 24 and 16 bits as integers.
            EXPECT_EQ (wav.isFloatingPoint(), c.bits == 32);
            EXPECT_EQ (wav.getNumChannels(), 2);
            EXPECT_EQ (wav.getNumSamples(), expectedSamples);

            for (const auto peak : wav.getPeakPerChannel())
            {
                // Only output 1 may rise above -100 dBFS; sound on any other bus fails here,
                // channel by channel.
                if (soundingOutputs[(size_t) bus])
                    EXPECT_GT (peak, silenceLevel);
                else
                    EXPECT_LT (peak, silenceLevel);
            }
        }
    }
}

TEST_F (RenderHostTest, StateSavedByOneRunLoadsIntoTheNext)
{
    const auto first = folder.getChildFile ("first.state");
    const auto second = folder.getChildFile ("second.state");

    auto args = renderArgs();
    // A zero tail keeps the run to the MIDI length; this test needs the saved state, not the
    // sound.
    args.addArray ({ "--tail", "0", "--save-state", first.getFullPathName() });
    const auto saving = runHost (args);
    ASSERT_EQ (saving.exitCode, 0) << saving.output;

    args = renderArgs();
    args.addArray ({ "--tail", "0", "--state", first.getFullPathName(), "--save-state", second.getFullPathName() });
    const auto loading = runHost (args);
    ASSERT_EQ (loading.exitCode, 0) << loading.output;

    juce::MemoryBlock saved, reloaded;
    ASSERT_TRUE (first.loadFileAsData (saved));
    ASSERT_TRUE (second.loadFileAsData (reloaded));
    EXPECT_GT (saved.getSize(), 0u);
    // Equal bytes show that loading a saved state and saving it again changes nothing, so a host's
    // save and restore reaches a fixed point.
    EXPECT_EQ (saved, reloaded);
}

TEST_F (RenderHostTest, FailsWithAReasonAndWritesNothing)
{
    const auto notMidi = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notMidi.replaceWithText ("not a MIDI file"));

    const auto emptyBundle = folder.getChildFile ("Empty.vst3");
    ASSERT_TRUE (emptyBundle.getChildFile ("Contents").createDirectory());

    struct Case { const char* what; juce::String option, value; int exitCode; const char* reason; };

    // Exit code 1 marks a run that failed on a file or bundle, and 2 a malformed command line.
    const Case cases[] = {
        { "missing bundle",    "--plugin", folder.getChildFile ("None.vst3").getFullPathName(), 1, "does not exist" },
        { "bundle without .so", "--plugin", emptyBundle.getFullPathName(),                      1, "no plug-in library" },
        { "missing MIDI file", "--midi",   folder.getChildFile ("none.mid").getFullPathName(),  1, "cannot open MIDI file" },
        { "text as MIDI file", "--midi",   notMidi.getFullPathName(),                           1, "is not a Standard MIDI File" },
        { "missing state",     "--state",  folder.getChildFile ("none.state").getFullPathName(), 1, "cannot read state file" },
        { "bad sample rate",   "--rate",   "fast",                                              2, "--rate wants a number" },
        { "unknown option",    "--speed",  "2",                                                 2, "unknown option --speed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        auto args = renderArgs();
        // An option renderArgs already holds gets its value replaced in place, so it appears once;
        // any other option is appended with its value.
        const auto at = args.indexOf (c.option);

        if (at >= 0)
            args.set (at + 1, c.value);
        else
            args.addArray ({ c.option, c.value });

        const auto run = runHost (args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run["error"].contains (c.reason)) << run.output;
        // Each failure must stop the run before the first output file is written.
        EXPECT_FALSE (outFolder.getChildFile ("out1.wav").exists());
    }

    // Built by hand so that no output folder is passed at all.
    const auto withoutOut = runHost ({ "--plugin", vst3Bundle.getFullPathName(), "--midi", midiFile.getFullPathName() });
    EXPECT_EQ (withoutOut.exitCode, 2);
    EXPECT_TRUE (withoutOut["error"].contains ("--out is missing")) << withoutOut.output;
}
