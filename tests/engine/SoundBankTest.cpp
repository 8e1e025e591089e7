/*
 * Tests how SoundEngine loads and changes sound banks and picks each part's preset. A fixture
 * writes a product folder holding the standard default bank and a second bank, Other.sf2, whose
 * presets share numbers with the standard ones but differ in name and pitch, so either bank can be
 * recognised. The tests call changeSoundBank and selectProgram, then inspect the synthesiser
 * directly: they resolve extra FluidSynth functions from the library the engine already loaded,
 * render its outputs without the engine's audio path, and measure the sounding pitch from zero
 * crossings. A refused file must leave the playing bank and held notes alone, while a library
 * refusal reloads the remembered bank.
 */
#include "engine/SoundEngine.h"
#include "support/SoundFontWriter.h"
#include "support/TestProductFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
    using Bank = SoundFontWriter::Bank;
    using Preset = SoundFontWriter::Preset;
    using Waveform = SoundFontWriter::Waveform;
    using Damage = SoundFontWriter::Damage;

    // Every engine here starts at this rate, which is why runningStatus expects "48000 Hz" in the
    // status text.
    constexpr double rate = 48000.0;

    //==============================================================================
    // The engine binds only what it plays with; the tests look at the
    // synthesiser through a few more of the library's functions.
    template <typename Function>
    Function libraryFunction (const char* name)
    {
        // Only a library the engine has loaded is found; the engine's own
        // reference keeps it loaded after this one is dropped.
        auto* handle = dlopen (FluidSynthApi::libraryFileName, RTLD_NOW | RTLD_NOLOAD);

        // With RTLD_NOLOAD, dlopen gives null when the library is not already in the process, so
        // each helper then falls back to its own sentinel value.
        if (handle == nullptr)
            return nullptr;

        // dlsym returns null for an unknown symbol, and the cast gives it the signature the caller
        // names.
        auto* function = reinterpret_cast<Function> (dlsym (handle, name));
        dlclose (handle);
        return function;
    }

    /** The preset a channel plays, as FluidSynth reports it. */
    struct ChannelPreset
    {
        // A channel that cannot be queried keeps -2 in every field, which no expected preset in
        // these tests uses, so the comparison then fails.
        int sfontId = -2;
        int bank = -2;
        int program = -2;

        // The defaulted comparison covers all three fields; the stream operator below lets gtest
        // print both sides when EXPECT_EQ fails.
        bool operator== (const ChannelPreset&) const = default;
    };

    std::ostream& operator<< (std::ostream& os, const ChannelPreset& p)
    {
        return os << "{ sfont " << p.sfontId << ", bank " << p.bank << ", program " << p.program << " }";
    }

    // Asks FluidSynth which soundfont id, bank and program the channel currently plays.
    ChannelPreset channelPreset (const SoundEngine& engine, int channel)
    {
        using GetProgram = int (*) (fluid_synth_t*, int, int*, int*, int*);
        const auto getProgram = libraryFunction<GetProgram> ("fluid_synth_get_program");

        ChannelPreset result;

        if (getProgram != nullptr)
            getProgram (engine.synth, channel, &result.sfontId, &result.bank, &result.program);

        return result;
    }

    // Gives -1 when the function cannot be resolved; the tests expect only 0 or 1, so that case
    // fails instead of passing.
    int loadedBankCount (const SoundEngine& engine)
    {
        using SfCount = int (*) (fluid_synth_t*);
        const auto sfCount = libraryFunction<SfCount> ("fluid_synth_sfcount");
        return sfCount != nullptr ? sfCount (engine.synth) : -1;
    }

    // This function is part of what the engine binds, so it is reached through FluidSynthApi
    // rather than dlsym.
    int activeVoices (const SoundEngine& engine)
    {
        return FluidSynthApi::get()->fluid_synth_get_active_voice_count (engine.synth);
    }

    /** Renders passes of 512 frames straight through FluidSynth and returns
        the left output of one channel. */
    std::vector<float> render (SoundEngine& engine, int channel, int passes)
    {
        constexpr int frames = 512;
        // Each part has a left and a right output, so a part's left plane sits at index 2 * part.
        constexpr int numOut = 2 * SoundEngine::numParts;

        // One block of memory is split into numOut planes of 512 frames each; plane k starts at
        // offset k * 512, so plane 3 starts at 1536.
        std::vector<float> storage ((size_t) (numOut * frames));
        std::array<float*, numOut> out {};

        for (int k = 0; k < numOut; ++k)
            out[(size_t) k] = storage.data() + k * frames;

        std::vector<float> signal;

        for (int pass = 0; pass < passes; ++pass)
        {
            // Cleared before every pass, so no pass's samples carry into the next.
            std::fill (storage.begin(), storage.end(), 0.0f);
            // No input or effects buffers are passed, so only the per-part outputs come back.
            FluidSynthApi::get()->fluid_synth_process (engine.synth, frames, 0, nullptr, numOut, out.data());
            // Appends this pass's left plane, so n passes yield n * 512 samples.
            signal.insert (signal.end(), out[(size_t) (2 * channel)], out[(size_t) (2 * channel)] + frames);
        }

        return signal;
    }

    float peakLevel (const std::vector<float>& signal)
    {
        // Largest absolute sample; an empty signal gives 0.
        float peak = 0.0f;

        for (auto v : signal)
            peak = std::max (peak, std::abs (v));

        return peak;
    }

    /** Plays a key on a channel and returns the pitch it sounds in Hz, from
        the rising zero crossings of the channel's left output (0 when it
        stays silent). */
    double soundingPitch (SoundEngine& engine, int channel, int key)
    {
        auto* fluid = FluidSynthApi::get();
        // Velocity 100; the note rings until all_sounds_off below.
        fluid->fluid_synth_noteon (engine.synth, channel, key, 100);
        render (engine, channel, 2);    // past the attack
        // 18 passes are 9216 samples, about 0.19 s at 48000 Hz, enough for many periods of any
        // tested pitch.
        const auto signal = render (engine, channel, 18);
        fluid->fluid_synth_all_sounds_off (engine.synth, channel);

        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (size_t i = 1; i < signal.size(); ++i)
        {
            // A rising crossing goes from a negative sample to a non-negative one; falling
            // crossings are ignored, so each period is counted once.
            if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            {
                // Linear interpolation between the two samples: with -0.2 then 0.6 the crossing
                // lies 0.2 / 0.8 = 0.25 of a sample past i - 1.
                const auto t = (double) (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
                first = crossings == 0 ? t : first;
                last = t;
                ++crossings;
            }
        }

        // Between the first and last crossings lie crossings - 1 whole periods: 11 crossings
        // spanning 1090.9 samples at 48000 Hz give 10 * 48000 / 1090.9 = 440 Hz. Fewer than two
        // crossings means no period was seen, reported as 0.
        return crossings < 2 ? 0.0 : (crossings - 1) * engine.sampleRate / (last - first);
    }

    double pitchAt69 (int rootKey)
    {
        // Key 69 sounds the preset's root pitch raised by 69 - rootKey semitones: root 57 is 12
        // semitones below, giving 880 Hz.
        return 440.0 * std::pow (2.0, (69 - rootKey) / 12.0);
    }

    // The status text a running engine shows: library version, bank label and sample rate.
    juce::String runningStatus (const juce::String& bankText)
    {
        return "FluidSynth " + juce::String (FluidSynthApi::get()->fluid_version_str())
             + ", " + bankText + ", 48000 Hz";
    }

    //==============================================================================
    // A second bank whose presets share numbers with the standard bank's but
    // sound other pitches and carry other names, so either bank is recognised.
    constexpr int otherVariationRoot = 53;      // key 69 sounds 1108.73 Hz

    // Presets in bank 0, in variation bank 8 and in drum bank 128, matching the numbers the
    // standard bank uses.
    Bank otherBank()
    {
        Bank bank;
        bank.name = "Other Bank";
        bank.presets =
        {
            //            bank prog  name                 waveform          root key
            Preset::tone (0,    0,   "Other Sine",        Waveform::sine,   57),
            Preset::tone (0,    4,   "Other Square",      Waveform::square, 55),
            Preset::tone (8,    4,   "Other Square Var",  Waveform::square, otherVariationRoot),
            Preset::tone (128,  0,   "Other Kit",         Waveform::saw,    69),
            Preset::tone (128, 25,   "Other Kit Two",     Waveform::saw,    60),
        };
        return bank;
    }
}

//==============================================================================
/** A product folder with the standard bank as its default and a second bank,
    "Other.sf2", beside it. */
class SoundBank : public ::testing::Test
{
protected:
    // Declared before other, and so initialised first, because the bank file is written into this
    // folder.
    TestProductFolder product;
    juce::File other = product.writeBank ("Other.sf2", otherBank());

    // A failed ASSERT here returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test; the status text explains a missing synthesiser.
    void start (SoundEngine& engine)
    {
        engine.start (rate);
        ASSERT_NE (engine.synth, nullptr) << engine.getStatusText();
    }

    /** A running engine that plays the other bank, chosen in the editor. */
    void startWithOtherBank (SoundEngine& engine)
    {
        start (engine);
        // An empty result means the change succeeded; false is the editor's kind of change, while
        // the restore tests pass true.
        ASSERT_EQ (engine.changeSoundBank (other.getFullPathName(), false), "");
        // Only the other bank names 0/0 "Other Sine", so this shows it is the one loaded.
        ASSERT_EQ (engine.presetName (0, 0), "Other Sine");
    }
};

//==============================================================================
TEST_F (SoundBank, RefusedFileLeavesThePlayingBankUntouched)
{
    enum class Kind { damaged, notRiff, missing, folder, relativeMissing, defaultMissing };

    struct Case { const char* fileName; Kind kind; Damage damage; const char* error; };
    const Case cases[] = {
        // file                             kind                   damage              error
        { "notes.sf2",                      Kind::damaged,         Damage::textFile,   "Sound bank unreadable: " },
        { "short.sf2",                      Kind::damaged,         Damage::tooShort,   "Sound bank unreadable: " },
        { "wave.sf2",                       Kind::damaged,         Damage::wrongForm,  "Sound bank unreadable: " },
        { "list.sf2",                       Kind::notRiff,         {},                 "Sound bank unreadable: " },
        { "missing.sf2",                    Kind::missing,         {},                 "Sound bank not found: " },
        { "folder.sf2",                     Kind::folder,          {},                 "Sound bank not found: " },
        { "orvanta-missing-relative.sf2",   Kind::relativeMissing, {},                 "Sound bank not found: " },
        { "",                               Kind::defaultMissing,  {},                 "Sound bank not found: " },
    };

    // A complete bank, but "sfbk" is not inside a RIFF file.
    auto notRiff = SoundFontWriter::build (Bank::standard());
    // Overwrites the first four bytes of the file, its outer chunk id, leaving every other byte of
    // the bank intact.
    std::memcpy (notRiff.data(), "LIST", 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        // Rewritten each pass because the defaultMissing case deletes it.
        SoundFontWriter::write (product.defaultBank(), Bank::standard());

        SoundEngine engine;
        // Each case starts from the other bank, so a refusal that fell back to the default bank
        // would show in the names and the status.
        ASSERT_NO_FATAL_FAILURE (startWithOtherBank (engine));

        juce::File target = product.folder().getChildFile (c.fileName);
        juce::String path = target.getFullPathName();

        switch (c.kind)
        {
            case Kind::damaged:         product.writeDamaged (c.fileName, c.damage); break;
            case Kind::notRiff:         ASSERT_TRUE (target.replaceWithData (notRiff.data(), notRiff.size())); break;
            case Kind::missing:         break;
            case Kind::folder:          ASSERT_TRUE (target.createDirectory()); break;
            // A relative path is looked up from the working directory, and the error names that
            // resolved file; the check below makes sure it really is absent.
            case Kind::relativeMissing: path = c.fileName;
                                        target = juce::File::getCurrentWorkingDirectory().getChildFile (path);
                                        ASSERT_FALSE (target.exists()); break;
            // An empty path stands for the default bank, which is deleted here so that it is the
            // missing file.
            case Kind::defaultMissing:  path = {};
                                        target = product.defaultBank();
                                        ASSERT_TRUE (target.deleteFile()); break;
        }

        // A held note shows that the bank was never unloaded, not even briefly.
        FluidSynthApi::get()->fluid_synth_noteon (engine.synth, 0, 69, 100);
        // One pass lets the note start its voices before they are counted.
        render (engine, 0, 1);
        const auto voices = activeVoices (engine);
        ASSERT_GT (voices, 0);

        const auto id = engine.soundFontId;
        const auto status = engine.getStatusText();
        const auto chosen = engine.getSoundBankPath();

        // The error is the case's prefix followed by the full path of the resolved file, not the
        // path as passed.
        EXPECT_EQ (engine.changeSoundBank (path, false), c.error + target.getFullPathName());

        // Same id, same voices, one loaded bank and the same names, path, status and channel
        // preset: nothing about the playing bank changed.
        EXPECT_EQ (engine.soundFontId, id);
        EXPECT_GT (peakLevel (render (engine, 0, 1)), 0.01f) << "the held note was cut off";
        EXPECT_EQ (activeVoices (engine), voices);
        EXPECT_EQ (loadedBankCount (engine), 1);
        EXPECT_EQ (engine.presetName (8, 4), "Other Square Var");
        EXPECT_EQ (engine.getSoundBankPath(), chosen);
        EXPECT_EQ (engine.getStatusText(), status);
        EXPECT_EQ (engine.getStatusText(), runningStatus ("Other"));
        EXPECT_EQ (channelPreset (engine, 0), (ChannelPreset { id, 0, 0 }));

        if (c.kind == Kind::folder)
            target.deleteRecursively();
    }
}

TEST_F (SoundBank, RefusedByTheLibraryReloadsTheRememberedBank)
{
    // A truncated bank passes the header test, so the playing bank is already
    // gone when the library refuses the file.
    enum class Before { defaultBank, otherBank, otherBankDeleted, everyBankDeleted };

    struct Case { const char* what; Before before; const char* sineName; const char* label; };
    const Case cases[] = {
        // what                             before                        preset 0/0 after   status label
        { "default remembered",             Before::defaultBank,          "Test Sine",       SoundEngine::defaultBankLabel },
        { "other bank remembered",          Before::otherBank,            "Other Sine",      "Other" },
        { "remembered bank gone",           Before::otherBankDeleted,     "Test Sine",       "Other" },
        { "every bank gone",                Before::everyBankDeleted,     nullptr,           "Other" },
    };

    // Written once and reused, since no case deletes or alters it.
    const auto truncated = product.writeDamaged ("cut.sf2", Damage::truncated);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both banks are rewritten each pass because earlier cases delete them.
        SoundFontWriter::write (product.defaultBank(), Bank::standard());
        SoundFontWriter::write (other, otherBank());

        SoundEngine engine;

        if (c.before == Before::defaultBank)
            ASSERT_NO_FATAL_FAILURE (start (engine));
        else
            ASSERT_NO_FATAL_FAILURE (startWithOtherBank (engine));

        if (c.before == Before::otherBankDeleted || c.before == Before::everyBankDeleted)
            ASSERT_TRUE (other.deleteFile());

        if (c.before == Before::everyBankDeleted)
            ASSERT_TRUE (product.defaultBank().deleteFile());

        // Set before the change so that the reload has to select programs from the parts again;
        // channel 2 is checked for 0/4 below.
        engine.parts[2].program = 4;
        const auto chosen = engine.getSoundBankPath();

        EXPECT_EQ (engine.changeSoundBank (truncated.getFullPathName(), false),
                   "Sound bank unreadable: " + truncated.getFullPathName());

        EXPECT_EQ (engine.getSoundBankPath(), chosen) << "the saved state keeps the bank that played";
        // The label still names the remembered bank even when the default bank was the one
        // reloaded.
        EXPECT_EQ (engine.getStatusText(), runningStatus (c.label));

        if (c.sineName == nullptr)
        {
            // With nothing to reload no bank is loaded, the id is -1, and the names of the last
            // bank remain.
            EXPECT_EQ (engine.soundFontId, -1);
            EXPECT_EQ (loadedBankCount (engine), 0);
            EXPECT_EQ (engine.presetName (0, 0), "Other Sine") << "the names stay until a bank loads";
            continue;
        }

        ASSERT_NE (engine.soundFontId, -1);
        EXPECT_EQ (loadedBankCount (engine), 1);
        EXPECT_EQ (engine.presetName (0, 0), c.sineName);
        EXPECT_EQ (channelPreset (engine, 0), (ChannelPreset { engine.soundFontId, 0, 0 }));
        EXPECT_EQ (channelPreset (engine, 2), (ChannelPreset { engine.soundFontId, 0, 4 }));
        // Part 1 is channel 0 and must actually sound after the reload, not merely report a
        // preset.
        EXPECT_GT (soundingPitch (engine, 0, 69), 0.0) << "part 1 is silent after the reload";
    }
}

TEST_F (SoundBank, ChangeRepointsEveryPartAndTheStatus)
{
    SoundEngine engine;
    ASSERT_NO_FATAL_FAILURE (start (engine));

    const auto firstId = engine.soundFontId;
    // Held through the change, so the silence checked after it shows the old bank's notes were
    // stopped.
    FluidSynthApi::get()->fluid_synth_noteon (engine.synth, 0, 60, 100);
    ASSERT_GT (peakLevel (render (engine, 0, 1)), 0.01f);

    // Set after the start, so only the change can have selected these.
    engine.parts[1].bankLsb = 1;        // variation 4/1: bank 8, program 4
    engine.parts[1].program = 4;
    // Program 4 with the bank LSB left at 0 stays in bank 0, as the expected 0/4 shows.
    engine.parts[2].program = 4;
    engine.parts[9].program = 25;
    engine.parts[15].program = 80;      // not in the other bank

    EXPECT_EQ (engine.changeSoundBank (other.getFullPathName(), false), "");

    const auto id = engine.soundFontId;
    ASSERT_NE (id, -1);
    // A new id shows the bank was really loaded again rather than kept.
    EXPECT_NE (id, firstId);
    EXPECT_EQ (loadedBankCount (engine), 1) << "the old bank is released";
    EXPECT_EQ (peakLevel (render (engine, 0, 1)), 0.0f) << "notes of the old bank are silenced";
    EXPECT_EQ (activeVoices (engine), 0);

    for (int part = 0; part < SoundEngine::numParts; ++part)
    {
        SCOPED_TRACE (part);
        // Parts not set here play 0/0, and so does part 15, whose program 80 the other bank lacks.
        const auto expected = part == 1 ? ChannelPreset { id, 8, 4 }
                            : part == 2 ? ChannelPreset { id, 0, 4 }
                            : part == 9 ? ChannelPreset { id, 128, 25 }
                                        : ChannelPreset { id, 0, 0 };
        EXPECT_EQ (channelPreset (engine, part), expected);
    }

    // The variation preset has root key 53, so key 69 must sound near 1108.73 Hz; 2 Hz allows for
    // the zero-crossing estimate.
    EXPECT_NEAR (soundingPitch (engine, 1, 69), pitchAt69 (otherVariationRoot), 2.0);
    EXPECT_EQ (engine.getStatusText(), runningStatus ("Other"));
    // The recorded path is the one just passed.
    EXPECT_EQ (engine.getSoundBankPath(), other.getFullPathName());
}

TEST_F (SoundBank, SuccessfulChangeRecordsThePathAsPassedAndLabelsTheBank)
{
    // Two more banks, whose names test how a label is derived from a name with no stem or no
    // extension.
    product.writeBank (".sf2");
    product.writeBank ("Plain");
    const auto dir = product.folder().getFullPathName();

    struct Case { juce::String path; const char* label; const char* sineName; };
    // The recorded path is exactly the string passed, "./" included, while the label drops ".sf2"
    // unless nothing else remains; an empty path means the default bank and its label.
    const Case cases[] = {
        // path                       label                            preset 0/0
        { dir + "/Other.sf2",         "Other",                         "Other Sine" },
        { dir + "/./Other.sf2",       "Other",                         "Other Sine" },
        { dir + "/.sf2",              ".sf2",                          "Test Sine" },
        { dir + "/Plain",             "Plain",                         "Test Sine" },
        { {},                         SoundEngine::defaultBankLabel,   "Test Sine" },
    };

    SoundEngine engine;
    ASSERT_NO_FATAL_FAILURE (start (engine));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // From the other bank each time, so every case is a real change.
        ASSERT_EQ (engine.changeSoundBank (other.getFullPathName(), false), "");

        EXPECT_EQ (engine.changeSoundBank (c.path, false), "");
        // The path is kept as passed, not normalised.
        EXPECT_EQ (engine.getSoundBankPath(), c.path);
        EXPECT_EQ (engine.getStatusText(), runningStatus (c.label));
        EXPECT_EQ (engine.presetName (0, 0), c.sineName);
    }
}

//==============================================================================
TEST_F (SoundBank, RestoreFallsBackToTheDefaultWithANote)
{
    struct Case { const char* fileName; bool missing; Damage damage; const char* note; };
    const Case cases[] = {
        // file             missing  damage              note
        { "gone.sf2",       true,    {},                 " not found, " },
        { "notes.sf2",      false,   Damage::textFile,   " unreadable, " },
        { "cut.sf2",        false,   Damage::truncated,  " unreadable, " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto chosen = product.folder().getChildFile (c.fileName);

        if (! c.missing)
            product.writeDamaged (c.fileName, c.damage);

        SoundEngine engine;
        ASSERT_NO_FATAL_FAILURE (startWithOtherBank (engine));
        // Part 9 plays from drum bank 128 here, so its program 25 must be reselected in the
        // default bank after the fallback.
        engine.parts[9].program = 25;

        const auto error = juce::String (c.missing ? "Sound bank not found: " : "Sound bank unreadable: ")
                         + chosen.getFullPathName();
        // Passing true makes the engine load the default bank after refusing the file, yet it
        // still returns the error.
        EXPECT_EQ (engine.changeSoundBank (chosen.getFullPathName(), true), error);

        // The chosen path is kept so that saving the state does not replace it with the default.
        EXPECT_EQ (engine.getSoundBankPath(), chosen.getFullPathName()) << "saving again keeps the chosen bank";
        // The status joins the file name, a note of what went wrong and the default bank's label.
        EXPECT_EQ (engine.getStatusText(), runningStatus (c.fileName + juce::String (c.note) + SoundEngine::defaultBankLabel));
        EXPECT_EQ (engine.presetName (0, 0), "Test Sine") << "the default bank plays";
        EXPECT_EQ (loadedBankCount (engine), 1);
        EXPECT_EQ (channelPreset (engine, 9), (ChannelPreset { engine.soundFontId, 128, 25 }));
        // The default bank's sine sounds 440 Hz at key 69 within 1 Hz, so the standard bank is
        // what plays.
        EXPECT_NEAR (soundingPitch (engine, 0, 69), 440.0, 1.0);

        // A later successful load clears the note.
        EXPECT_EQ (engine.changeSoundBank (other.getFullPathName(), true), "");
        EXPECT_EQ (engine.getStatusText(), runningStatus ("Other"));
    }
}

TEST_F (SoundBank, ChangeWhileStoppedOnlyRecordsThePath)
{
    const auto damaged = product.writeDamaged ("notes.sf2", Damage::textFile);

    SoundEngine engine;

    // Nothing is tested or loaded before the synthesiser exists.
    EXPECT_EQ (engine.changeSoundBank (damaged.getFullPathName(), false), "");
    EXPECT_EQ (engine.getSoundBankPath(), damaged.getFullPathName());
    EXPECT_EQ (engine.changeSoundBank (other.getFullPathName(), true), "");
    EXPECT_EQ (engine.getSoundBankPath(), other.getFullPathName());
    // No bank is loaded yet, so names are empty for melodic and drum banks alike.
    EXPECT_EQ (engine.soundFontId, -1);
    EXPECT_EQ (engine.getStatusText(), "Sound engine not started");
    EXPECT_EQ (engine.presetName (0, 0), "");
    EXPECT_EQ (engine.presetName (128, 0), "");

    ASSERT_NO_FATAL_FAILURE (start (engine));
    EXPECT_EQ (engine.getStatusText(), runningStatus ("Other"));
    EXPECT_EQ (engine.presetName (0, 0), "Other Sine");

    // Stopped again: the next start loads what was recorded meanwhile.
    {
        // stopSynth is called under the audio lock, as the engine's own changes are.
        const juce::ScopedLock lock (engine.audioLock);
        engine.stopSynth();
    }

    // An empty path records the default bank for the next start.
    EXPECT_EQ (engine.changeSoundBank ({}, false), "");
    EXPECT_EQ (engine.presetName (0, 0), "Other Sine") << "the names stay while stopped";
    ASSERT_NO_FATAL_FAILURE (start (engine));
    EXPECT_EQ (engine.getStatusText(), runningStatus (SoundEngine::defaultBankLabel));
    EXPECT_EQ (engine.presetName (0, 0), "Test Sine");
}

TEST_F (SoundBank, PresetNamesFollowTheLoadedBank)
{
    Bank names;
    names.presets =
    {
        //            bank    prog  name              waveform          root key
        Preset::tone (0,       0,   "Names Sine",     Waveform::sine,   69),
        Preset::tone (200,     3,   "  Far Bank\t",   Waveform::sine,   60),
        Preset::tone (16383, 127,   "Last Preset",    Waveform::sine,   61),
        Preset::tone (128,   127,   "Last Kit",       Waveform::sine,   62),
    };
    const auto file = product.writeBank ("Names.sf2", names);

    SoundEngine engine;
    // Before the start no bank is loaded, so every name is empty.
    EXPECT_EQ (engine.presetName (0, 0), "");

    ASSERT_NO_FATAL_FAILURE (start (engine));
    // The standard bank names 0/80 "Test Lead"; once it is replaced that name must be gone, as the
    // case for 0/80 checks.
    ASSERT_EQ (engine.presetName (0, 80), "Test Lead");
    ASSERT_EQ (engine.changeSoundBank (file.getFullPathName(), false), "");

    struct Case { int bank, program; const char* name; };
    const Case cases[] = {
        // bank   prog  name
        {     0,    0,  "Names Sine" },
        {   200,    3,  "Far Bank" },
        { 16383,  127,  "Last Preset" },
        {   128,  127,  "Last Kit" },
        {     0,   80,  "" },               // the standard bank's, gone with it
        {   128,    0,  "" },
        {     1,   72,  "" },               // key 200, next to nothing
        {   201,    3,  "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (engine.presetName (c.bank, c.program), c.name) << c.bank << "/" << c.program;
}

//==============================================================================
TEST_F (SoundBank, SelectProgramPicksThePresetOfBankAndProgram)
{
    // Banks for the variations that borrow or live outside the standard bank.
    Bank borrowing;
    borrowing.presets =
    {
        //            bank prog  name             waveform          root key
        Preset::tone (0,    0,   "Sine",          Waveform::sine,   69),
        Preset::tone (0,   15,   "Dulcimer",      Waveform::sine,   68),
        Preset::tone (0,   26,   "Jazz Guitar",   Waveform::sine,   67),
        Preset::tone (0,   28,   "Muted Guitar",  Waveform::sine,   66),
        Preset::tone (0,   38,   "Synth Bass",    Waveform::sine,   65),
        Preset::tone (1,   38,   "Synth Bass 101", Waveform::sine,  64),
        Preset::tone (0,   46,   "Harp",          Waveform::sine,   63),
        Preset::tone (128,  0,   "Kit",           Waveform::sine,   62),
    };

    // Indexed by Case::bank; the empty path is the default bank, and each file removes presets so
    // that the lookup has to fall back.
    const juce::String banks[] = {
        {},                                                                             // 0: the standard bank
        product.writeBank ("no8-4.sf2", Bank::standard().without (8, 4)).getFullPathName(),                    // 1
        product.writeBank ("no8-4-0-4.sf2", Bank::standard().without (8, 4).without (0, 4)).getFullPathName(), // 2
        product.writeBank ("borrowing.sf2", borrowing).getFullPathName(),                                      // 3
        product.writeBank ("no0-15.sf2", borrowing.without (0, 15)).getFullPathName(),                         // 4
    };

    // bank indexes banks; msb, lsb and program are set on the part, and playsBank and playsProgram
    // are the preset it must end up on.
    struct Case { const char* what; int bank; bool drum; int msb, lsb, program; int playsBank, playsProgram; };
    const Case cases[] = {
        // what                                    bank drum   msb lsb prog   plays
        { "variation 5/4 found",                      0, false, 121, 4,   5,     8,  4 },
        { "variation 4/1 found",                      0, false, 121, 1,   4,     8,  4 },
        { "variation 5/3 borrows program 4",          0, false, 121, 3,   5,     0,  4 },
        { "variation 5/2 is the capital",             0, false, 121, 2,   5,     0,  5 },
        { "variation 5/1: bank 8/5 missing",          0, false, 121, 1,   5,     0,  5 },
        { "variation 80/1: bank 1/80 missing",        0, false, 121, 1,  80,     0, 80 },
        { "no variation 9 of program 0",              0, false, 121, 9,   0,     0,  0 },
        { "no variation 9 of program 16",             0, false, 121, 9,  16,     0, 16 },
        { "capital sound",                            0, false, 121, 0,  48,     0, 48 },
        { "program missing in bank 0",                0, false, 121, 0, 127,     0,  0 },
        { "MSB 0 ignores the LSB",                    0, false,   0, 4,   5,     0,  5 },
        { "MSB 1 is not bank 1",                      0, false,   1, 0,   0,     0,  0 },
        { "MSB 8 is not bank 8",                      0, false,   8, 0,   4,     0,  4 },
        { "MSB 120 on a melodic part",                0, false, 120, 1,   4,     0,  4 },
        { "drum kit found",                           0, true,  120, 0,  25,   128, 25 },
        { "drum kit missing",                         0, true,  120, 0, 127,   128,  0 },
        { "drums take no variation",                  0, true,  121, 1,   4,   128,  0 },
        { "variation 5/4 preset missing",             1, false, 121, 4,   5,     0,  4 },
        { "variation 5/4 and 0/4 missing",            2, false, 121, 4,   5,     0,  0 },
        { "variation 28/3 borrows program 26",        3, false, 121, 3,  28,     0, 26 },
        { "variation 28/1: bank 8/28 missing",        3, false, 121, 1,  28,     0, 28 },
        { "variation 46/1 borrows program 15",        3, false, 121, 1,  46,     0, 15 },
        { "variation 38/1 in bank 1",                 3, false, 121, 1,  38,     1, 38 },
        { "variation 46/1: 0/15 missing",             4, false, 121, 1,  46,     0,  0 },
    };

    constexpr int part = 6;
    SoundEngine engine;
    ASSERT_NO_FATAL_FAILURE (start (engine));
    auto* fluid = FluidSynthApi::get();
    // Index 0 matches the default bank the engine started with, so no change is needed until a
    // case asks for another bank.
    int loaded = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The cases are grouped by bank, so each bank is loaded only once.
        if (c.bank != loaded)
        {
            ASSERT_EQ (engine.changeSoundBank (banks[c.bank], false), "");
            loaded = c.bank;
        }

        // The fields are written straight into the part, and selectProgram reads them.
        auto& p = engine.parts[part];
        p.drum = c.drum;
        p.bankMsb = c.msb;
        p.bankLsb = c.lsb;
        p.program = c.program;

        {
            // The preset is set and read under the audio lock, which the test also holds for
            // selectProgram.
            const juce::ScopedLock lock (engine.audioLock);

            // Start from a preset other than the expected one, so a selection
            // that does nothing shows.
            const auto decoy = c.playsBank == 0 && c.playsProgram == 0 ? 128 : 0;
            fluid->fluid_synth_program_select (engine.synth, part, engine.soundFontId, decoy, 0);
            // Confirms the decoy is in place, so a later match can only come from selectProgram.
            ASSERT_EQ (channelPreset (engine, part), (ChannelPreset { engine.soundFontId, decoy, 0 }));

            engine.selectProgram (part);
        }

        EXPECT_EQ (channelPreset (engine, part), (ChannelPreset { engine.soundFontId, c.playsBank, c.playsProgram }));
    }
}

TEST_F (SoundBank, SelectedVariationSoundsItsPreset)
{
    // The channel query above is the library's bookkeeping; this is what is heard.
    struct Case { const char* what; int msb, lsb, program; double hz; };
    // 493.88 Hz is key 69 on root key 67 and 349.23 Hz on root key 73, four semitones down; 440 Hz
    // is the sine at root 69.
    const Case cases[] = {
        // what                       msb  lsb prog  key 69 sounds
        { "capital 0/4",              121, 0,   4,   493.88 },
        { "variation 5/4 = 8/4",      121, 4,   5,   349.23 },
        { "variation 5/3 = 0/4",      121, 3,   5,   493.88 },
        { "MSB 1 plays bank 0",         1, 0,   0,   440.00 },
    };

    SoundEngine engine;
    ASSERT_NO_FATAL_FAILURE (start (engine));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Part 0 plays on channel 0, which soundingPitch measures.
        auto& p = engine.parts[0];
        p.bankMsb = c.msb;
        p.bankLsb = c.lsb;
        p.program = c.program;

        {
            const juce::ScopedLock lock (engine.audioLock);
            engine.selectProgram (0);
        }

        // A 1 Hz tolerance absorbs the zero-crossing estimate while still separating neighbouring
        // semitones.
        EXPECT_NEAR (soundingPitch (engine, 0, 69), c.hz, 1.0);
    }
}
