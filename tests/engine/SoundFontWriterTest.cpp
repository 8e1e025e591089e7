/*
 * Writes banks with SoundFontWriter and judges them with the FluidSynth shared library, which is
 * opened with dlopen and has its functions bound by name once for the whole suite. SetUpTestSuite
 * binds the functions and sends panic, error and warning messages into one shared list. SetUp then
 * makes a fresh synth at 48 kHz for each test and empties that list, so each test sees only its
 * own messages. Most tests write a bank into a temporary folder, load it, play single notes and
 * measure peak level or pitch on the left channel. Two tests skip the synth: one checks that
 * damaged files are refused, and one walks the written bytes to check the chunk layout.
 */
#include "support/SoundFontWriter.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

// The generated banks are checked against the library itself, bound here by
// hand so that these tests do not depend on the engine's own binding.
namespace
{
    // Opaque handle types for the library's objects; they are only ever held as pointers, so they
    // need no definition.
    struct FluidSettings;
    struct FluidSynth;
    struct FluidFont;
    struct FluidPreset;

    using LogFunction = void (*) (int level, const char* message, void* data);

    using Bank = SoundFontWriter::Bank;
    using Damage = SoundFontWriter::Damage;

    // Used both as the synth's sample rate and to turn seconds into sample indices, so the two
    // always agree: 0.6 s becomes 28800 frames.
    constexpr double renderRate = 48000.0;
    // A zero-based channel number; renderNote plays bank 128 presets here and every other bank on
    // channel 0.
    constexpr int drumChannel = 9;
}

//==============================================================================
class SoundFontWriterTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves all of the library's symbols at load time, so a broken library fails
        // here rather than at its first call; RTLD_LOCAL keeps its symbols out of the global
        // namespace.
        library = dlopen ("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();

        // On failure, bind returns only from itself, so every later bind still runs; the
        // HasFatalFailure check below then catches any name that failed.
        bind (setLogFunction,   "fluid_set_log_function");
        bind (newSettings,      "new_fluid_settings");
        bind (deleteSettings,   "delete_fluid_settings");
        bind (settingsSetInt,   "fluid_settings_setint");
        bind (settingsSetNum,   "fluid_settings_setnum");
        bind (newSynth,         "new_fluid_synth");
        bind (deleteSynth,      "delete_fluid_synth");
        bind (sfload,           "fluid_synth_sfload");
        bind (sfontById,        "fluid_synth_get_sfont_by_id");
        bind (iterationStart,   "fluid_sfont_iteration_start");
        bind (iterationNext,    "fluid_sfont_iteration_next");
        bind (presetName,       "fluid_preset_get_name");
        bind (presetBank,       "fluid_preset_get_banknum");
        bind (presetNumber,     "fluid_preset_get_num");
        bind (programSelect,    "fluid_synth_program_select");
        bind (noteOn,           "fluid_synth_noteon");
        bind (allSoundsOff,     "fluid_synth_all_sounds_off");
        bind (writeFloat,       "fluid_synth_write_float");

        // Log functions are installed only after every bind succeeded, because setLogFunction
        // itself may still be null.
        if (HasFatalFailure())
            return;

        // Panic, error and warning messages are the library's verdict on a file.
        for (int level = 0; level <= 2; ++level)
            setLogFunction (level, [] (int, const char* message, void*) { logged.push_back (message); }, nullptr);

        // Levels 3 and 4 get a function that drops their messages, so only the three levels above
        // reach logged.
        for (int level = 3; level <= 4; ++level)
            setLogFunction (level, [] (int, const char*, void*) {}, nullptr);

        // Records success for SetUp. A failure inside this static setup would otherwise leave null
        // function pointers for each test to call.
        bound = ! HasFatalFailure();
    }

    void SetUp() override
    {
        // Also false when dlopen failed, because the early return above leaves bound unset.
        ASSERT_TRUE (bound) << "libfluidsynth.so.3 could not be bound";

        folder = createTemporaryFolder ("SoundFontWriterTest");
        ASSERT_TRUE (folder.isDirectory());

        // The settings are filled before the synth is made from them, because the synth reads them
        // when it is created.
        settings = newSettings();
        settingsSetNum (settings, "synth.sample-rate", renderRate);
        // Both effects are off, so the rendered signal is the dry note alone, and peaks and zero
        // crossings measure only the preset.
        settingsSetInt (settings, "synth.reverb.active", 0);   // chorus would wobble the pitch
        settingsSetInt (settings, "synth.chorus.active", 0);
        synth = newSynth (settings);
        ASSERT_NE (synth, nullptr);
        // Cleared after the synth exists, so messages from creating it are not counted against the
        // first bank loaded.
        logged.clear();
    }

    void TearDown() override
    {
        // The synth is deleted before the settings it was made from.
        if (synth != nullptr)
            deleteSynth (synth);

        if (settings != nullptr)
            deleteSettings (settings);

        folder.deleteRecursively();
    }

    /** Writes a bank and loads it; the id FluidSynth gives it, or -1. */
    int writeAndLoad (const Bank& bank, const juce::String& fileName = "bank.sf2")
    {
        // Every call uses the same file name by default, so a later write replaces an earlier one.
        const auto file = folder.getChildFile (fileName);
        // EXPECT is used rather than ASSERT because this function returns a value. A failed write
        // is recorded, and the load is still attempted.
        EXPECT_TRUE (SoundFontWriter::write (file, bank));
        // The final 1 asks FluidSynth to reset the presets on its channels after loading.
        return sfload (synth, file.getFullPathName().toRawUTF8(), 1);
    }

    /** The left channel of one note played from its start. */
    std::vector<float> renderNote (int fontId, int bank, int program, int key, double seconds)
    {
        // Drum presets play on the drum channel; every other bank plays on channel 0.
        const auto channel = bank == 128 ? drumChannel : 0;
        // Selecting by font id, bank and program chooses the preset explicitly, whatever default
        // the channel has; 0 is the library's success code.
        EXPECT_EQ (programSelect (synth, channel, fontId, bank, program), 0);
        EXPECT_EQ (noteOn (synth, channel, key, 127), 0);

        // The right buffer is needed only because the call writes both channels; only the left
        // buffer is returned.
        std::vector<float> left ((size_t) (seconds * renderRate)), right (left.size());
        // Offset 0 and increment 1 for each buffer give contiguous, non-interleaved samples.
        writeFloat (synth, (int) left.size(), left.data(), 0, 1, right.data(), 0, 1);
        return left;
    }

    // Turns the seconds into indices and clamps them to the vector's length; an empty range gives
    // 0. For example, 1.0 to 1.2 s reads indices 48000 to 57599.
    static float peakBetween (const std::vector<float>& x, double fromSeconds, double toSeconds)
    {
        float peak = 0.0f;

        for (auto i = (size_t) (fromSeconds * renderRate); i < (size_t) (toSeconds * renderRate) && i < x.size(); ++i)
            peak = std::max (peak, std::abs (x[i]));

        return peak;
    }

    /** Frequency from the first and last rising zero crossing, each placed
        between two points by linear interpolation. */
    static double measuredFrequency (const std::vector<float>& x, double fromSeconds, double toSeconds)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (auto i = (size_t) (fromSeconds * renderRate) + 1; i < (size_t) (toSeconds * renderRate); ++i)
        {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // The crossing lies between the two points by linear interpolation. With x[i-1] =
                // -0.2 and x[i] = 0.6, t = (i-1) + 0.2/0.8, which is (i-1) + 0.25. The denominator
                // cannot be zero, because x[i-1] is strictly negative and x[i] is not.
                const auto t = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
                first = crossings == 0 ? t : first;
                last = t;
                ++crossings;
            }
        }

        // There are (crossings - 1) whole periods between the first and last crossing. For
        // example, 21 crossings spanning 2181.8 frames give 20 × 48000 / 2181.8 ≈ 440 Hz. Fewer
        // than two crossings gives 0, which fails any expected frequency.
        return crossings < 2 ? 0.0 : (crossings - 1) * renderRate / (last - first);
    }

    template <typename Function>
    static void bind (Function& function, const char* name)
    {
        // Function is deduced from the member passed in, so the symbol is cast to that member's
        // exact signature; each signature below must match the library's C declaration.
        function = reinterpret_cast<Function> (dlsym (library, name));
        ASSERT_NE (function, nullptr) << name;
    }

    // Static members shared by every test in the suite. The log callbacks capture nothing, so they
    // can reach logged only because it is static.
    static inline void* library = nullptr;
    static inline bool bound = false;
    static inline std::vector<std::string> logged;

    static inline LogFunction (*setLogFunction) (int, LogFunction, void*) = nullptr;
    static inline FluidSettings* (*newSettings)() = nullptr;
    static inline void (*deleteSettings) (FluidSettings*) = nullptr;
    static inline int (*settingsSetInt) (FluidSettings*, const char*, int) = nullptr;
    static inline int (*settingsSetNum) (FluidSettings*, const char*, double) = nullptr;
    static inline FluidSynth* (*newSynth) (FluidSettings*) = nullptr;
    static inline void (*deleteSynth) (FluidSynth*) = nullptr;
    static inline int (*sfload) (FluidSynth*, const char*, int) = nullptr;
    static inline FluidFont* (*sfontById) (FluidSynth*, int) = nullptr;
    static inline void (*iterationStart) (FluidFont*) = nullptr;
    static inline FluidPreset* (*iterationNext) (FluidFont*) = nullptr;
    static inline const char* (*presetName) (FluidPreset*) = nullptr;
    static inline int (*presetBank) (FluidPreset*) = nullptr;
    static inline int (*presetNumber) (FluidPreset*) = nullptr;
    static inline int (*programSelect) (FluidSynth*, int, int, int, int) = nullptr;
    static inline int (*noteOn) (FluidSynth*, int, int, int) = nullptr;
    static inline int (*allSoundsOff) (FluidSynth*, int) = nullptr;
    // The arguments are the synth, the frame count, then the left buffer with its offset and
    // increment, then the right buffer with its offset and increment.
    static inline int (*writeFloat) (FluidSynth*, int, void*, int, int, void*, int, int) = nullptr;

    // Per-test state: SetUp creates it and TearDown frees it.
    juce::File folder;
    FluidSettings* settings = nullptr;
    FluidSynth* synth = nullptr;
};

//==============================================================================
TEST_F (SoundFontWriterTest, StandardBankLoadsCleanlyAndListsEveryPreset)
{
    const auto bank = Bank::standard();
    const auto id = writeAndLoad (bank);
    ASSERT_NE (id, -1);
    // The message after << is built only when the expectation fails, so front() is read only from
    // a non-empty list.
    EXPECT_TRUE (logged.empty()) << logged.front();
    EXPECT_LT (folder.getChildFile ("bank.sf2").getSize(), 64 * 1024);

    std::map<std::pair<int, int>, std::string> listed;
    auto* font = sfontById (synth, id);
    ASSERT_NE (font, nullptr);
    iterationStart (font);

    // emplace returns false for a (bank, program) pair already seen, so each preset must be listed
    // exactly once.
    while (auto* preset = iterationNext (font))
        EXPECT_TRUE (listed.emplace (std::pair (presetBank (preset), presetNumber (preset)), presetName (preset)).second);

    std::map<std::pair<int, int>, std::string> described;

    for (const auto& p : bank.presets)
        described.emplace (std::pair (p.bank, p.program), p.name);

    // Names come back byte for byte: spaces at the ends, Latin-1 letters.
    EXPECT_EQ (listed, described);
    // operator[] inserts an empty name for a missing preset, which then fails the comparison
    // instead of crashing.
    EXPECT_EQ (listed[std::pair (128, 0)], "  Test Kit  ");
    EXPECT_EQ (listed[std::pair (1, 0)], "Caf\xE9 Sine");
}

TEST_F (SoundFontWriterTest, PitchedKeysSoundTheDocumentedFrequency)
{
    struct Case { int bank, program, key; double hz; };

    const Case cases[] =
    {
        //  bank prog key   Hz
        {    0,   0, 69,   440.00 },
        {    0,   0, 81,   880.00 },
        {    0,   0, 45,   110.00 },
        {    0,   4, 69,   493.88 },
        {    0,   4, 43,   110.00 },
        {    0,   5, 69,   554.37 },
        {    0,  16, 69,   622.25 },
        {    0,  48, 69,   698.46 },
        {    0,  80, 69,   783.99 },
        {    0,  80, 96,  3729.31 },
        {    1,   0, 69,   392.00 },
        {    8,   4, 69,   349.23 },
        {  128,   0, 57,   440.00 },    // sine tom of the standard kit
        {  128,   0, 48,   261.63 },
        {  128,  25, 45,   440.00 },    // square tom of the second kit
        {  128,  25, 81,  3520.00 },
    };

    const auto bank = Bank::standard();
    const auto id = writeAndLoad (bank);
    ASSERT_NE (id, -1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bank " << c.bank << " program " << c.program << " key " << c.key);

        // Checks the frequency the bank description claims against the table to 0.01 Hz, then the
        // audio itself to 0.1 %; for 440 Hz that allows ±0.44 Hz.
        const auto* zone = bank.find (c.bank, c.program)->zoneFor (c.key);
        ASSERT_NE (zone, nullptr);
        EXPECT_NEAR (zone->frequencyAt (c.key), c.hz, 0.01);

        const auto sound = renderNote (id, c.bank, c.program, c.key, 0.6);
        // The window starts at 50 ms to skip the attack and ends before the last 50 ms of the
        // render.
        EXPECT_NEAR (measuredFrequency (sound, 0.05, 0.55), c.hz, c.hz * 0.001);

        // Channel -1 addresses every channel, so the next case starts from silence.
        allSoundsOff (synth, -1);
    }
}

TEST_F (SoundFontWriterTest, TonesHoldWhileDrumsDieAwayAndKeysOutsideTheKitAreSilent)
{
    struct Case { int bank, program, key; bool sounds, holds; };

    const Case cases[] =
    {
        //  bank prog key  sounds holds (key held for 1.2 s)
        {    0,   0,  69,  true,  true  },
        {    0,   5,  30,  true,  true  },
        {    8,   4, 100,  true,  true  },
        {  128,   0,  35,  true,  false },    // noise burst
        {  128,   0,  47,  true,  false },
        {  128,   0,  53,  true,  false },    // sine tom, fading over 2 s
        {  128,   0,  60,  true,  false },    // click
        {  128,   0,  81,  true,  false },
        {  128,   0,  34,  false, false },
        {  128,   0,  82,  false, false },
        {  128,  25,  35,  true,  false },    // square tom
        {  128,  25,  82,  false, false },
    };

    const auto id = writeAndLoad (Bank::standard());
    ASSERT_NE (id, -1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bank " << c.bank << " program " << c.program << " key " << c.key);

        const auto sound = renderNote (id, c.bank, c.program, c.key, 1.2);
        // The onset is the peak of the first 50 ms; the late level is the peak from 1.0 to 1.2 s
        // while the key is still held.
        const auto onset = peakBetween (sound, 0.0, 0.05);
        const auto late = peakBetween (sound, 1.0, 1.2);

        if (! c.sounds)
        {
            // A key outside the kit must make no sound at all: the peak over the whole render must
            // be exactly zero.
            EXPECT_EQ (peakBetween (sound, 0.0, 1.2), 0.0f);
        }
        else
        {
            EXPECT_GT (onset, 0.01f);

            // A held tone must stay within 5 % of its onset: an onset of 0.5 allows 0.475 to
            // 0.525. A drum must fall below 1 % of its onset, which is 0.005 for that onset.
            if (c.holds)
                EXPECT_NEAR (late, onset, onset * 0.05f);
            else
                EXPECT_LT (late, onset * 0.01f);
        }

        allSoundsOff (synth, -1);
    }
}

TEST_F (SoundFontWriterTest, DamagedFilesAreRefused)
{
    struct Case { Damage damage; bool startsWithRiff, passesHeaderTest; };

    const Case cases[] =
    {
        //  damage               "RIFF"  RIFF + sfbk in 12 bytes
        {   Damage::textFile,    false,  false },
        {   Damage::tooShort,    true,   false },
        {   Damage::wrongForm,   true,   false },
        {   Damage::truncated,   true,   true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.damage);

        const auto file = folder.getChildFile ("damaged.sf2");
        ASSERT_TRUE (SoundFontWriter::writeDamaged (file, c.damage));

        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content));
        const auto* bytes = static_cast<const char*> (content.getData());
        const auto size = content.getSize();

        // The size is checked before memcmp so that a short file is never read past its end.
        EXPECT_EQ (size >= 4 && std::memcmp (bytes, "RIFF", 4) == 0, c.startsWithRiff);
        // This is the header test: "RIFF" at offset 0 and "sfbk" at offset 8, which needs at least
        // 12 bytes.
        EXPECT_EQ (size >= 12 && std::memcmp (bytes, "RIFF", 4) == 0 && std::memcmp (bytes + 8, "sfbk", 4) == 0,
                   c.passesHeaderTest);

        if (c.damage == Damage::tooShort)
        {
            EXPECT_LT (size, 12u);
        }

        if (c.damage == Damage::truncated)
        {
            // A truncated file declares, at offset 4, a RIFF size which, with the 8 header bytes,
            // exceeds the bytes actually present.
            EXPECT_LT (size, juce::ByteOrder::littleEndianInt (bytes + 4) + 8u);
        }

        // -1 is the library's failure result for sfload.
        EXPECT_EQ (sfload (synth, file.getFullPathName().toRawUTF8(), 1), -1);
    }

    // The refusals cost nothing: a good bank still loads after them.
    EXPECT_NE (writeAndLoad (Bank::standard()), -1);
}

// FluidSynth forgives much of what the format demands, so the demands that
// other readers rely on are checked on the bytes.
TEST_F (SoundFontWriterTest, FileFollowsTheSoundFontLayout)
{
    // The image is built in memory and checked on its bytes alone; no synth is used.
    const auto image = SoundFontWriter::build (Bank::standard());
    const auto* data = reinterpret_cast<const char*> (image.data());
    const auto u16 = [&] (size_t at) { return (unsigned) juce::ByteOrder::littleEndianShort (data + at); };
    const auto u32 = [&] (size_t at) { return (size_t) juce::ByteOrder::littleEndianInt (data + at); };
    const auto id = [&] (size_t at) { return std::string (data + at, 4); };
    // Reads up to the first zero byte, so it relies on the stored names being zero-terminated.
    const auto text = [&] (size_t at) { return std::string (data + at); };

    ASSERT_EQ (id (0), "RIFF");
    // The RIFF size excludes the 8 bytes of the RIFF id and the size field itself.
    ASSERT_EQ (u32 (4) + 8, image.size());
    ASSERT_EQ (id (8), "sfbk");

    // Every chunk of the three lists, by name: position of its data and size.
    std::vector<std::string> lists, order;
    std::map<std::string, std::pair<size_t, size_t>> chunks;

    // Each LIST has a 4-byte id, a 4-byte size and a 4-byte type, and its size counts from the
    // type onwards. For a list at 12 with size 100, its chunks run from 24 up to 120, and the next
    // list starts at 120.
    for (size_t list = 12; list < image.size(); list += 8 + u32 (list + 4))
    {
        ASSERT_EQ (id (list), "LIST");
        lists.push_back (id (list + 8));

        for (size_t c = list + 12; c < list + 8 + u32 (list + 4); c += 8 + u32 (c + 4))
        {
            // The walk steps by the stated size with no pad byte, so every chunk size must be even
            // for the chunks that follow to be found.
            EXPECT_EQ (u32 (c + 4) % 2, 0u) << id (c);
            order.push_back (id (c));
            // Maps each chunk name to the offset of its data and its size; a repeated name would
            // replace the earlier entry.
            chunks[id (c)] = { c + 8, u32 (c + 4) };
        }
    }

    EXPECT_EQ (lists, (std::vector<std::string> { "INFO", "sdta", "pdta" }));
    EXPECT_EQ (order, (std::vector<std::string> { "ifil", "isng", "INAM", "ISFT", "smpl",
                                                  "phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr" }));

    const auto [ifil, ifilSize] = chunks["ifil"];
    EXPECT_EQ (ifilSize, 4u);
    // The version is stored as two 16-bit words: major 2 and minor 1.
    EXPECT_EQ (u16 (ifil), 2u);
    EXPECT_EQ (u16 (ifil + 2), 1u);
    EXPECT_EQ (text (chunks["isng"].first), "EMU8000");
    EXPECT_EQ (text (chunks["INAM"].first), "Orvanta Test Bank");

    // Record sizes, and the terminal record that ends each list.
    const std::pair<const char*, size_t> records[] =
    {
        { "phdr", 38 }, { "pbag", 4 }, { "pmod", 10 }, { "pgen", 4 },
        { "inst", 22 }, { "ibag", 4 }, { "imod", 10 }, { "igen", 4 }, { "shdr", 46 },
    };

    for (const auto& [name, recordSize] : records)
        EXPECT_EQ (chunks[name].second % recordSize, 0u) << name;

    const auto lastRecord = [&] (const char* name, size_t recordSize)
    {
        // The last record begins one record size before the end of the chunk's data.
        return chunks[name].first + chunks[name].second - recordSize;
    };

    EXPECT_EQ (text (lastRecord ("phdr", 38)), "EOP");
    EXPECT_EQ (text (lastRecord ("inst", 22)), "EOI");
    EXPECT_EQ (text (lastRecord ("shdr", 46)), "EOS");

    // Samples: mono, 46 zero points after each, loops of 32 points or more
    // with 8 points to spare on both sides.
    const auto [smpl, smplSize] = chunks["smpl"];
    const auto [shdr, shdrSize] = chunks["shdr"];

    // Stops one record short, so the terminal EOS record is not checked as a sample. The fields
    // are start at 20, end at 24, loop start at 28, loop end at 32, and sample type at 44.
    for (auto s = shdr; s < shdr + shdrSize - 46; s += 46)
    {
        SCOPED_TRACE (text (s));
        const auto start = u32 (s + 20), end = u32 (s + 24), loopStart = u32 (s + 28), loopEnd = u32 (s + 32);

        EXPECT_EQ (u16 (s + 44), 1u) << "not a mono sample";
        EXPECT_GE (loopStart, start + 8);
        EXPECT_GE (loopEnd, loopStart + 32);
        EXPECT_LE (loopEnd + 8, end);
        // Positions are in 16-bit points. For example, an end of 1000 needs at least 2092 bytes of
        // smpl, so that the 46 points after it fit.
        ASSERT_LE ((end + 46) * 2, smplSize);

        for (auto point = end; point < end + 46; ++point)
            ASSERT_EQ (u16 (smpl + 2 * point), 0u) << "point " << point;
    }

    // Generators of every zone: key range first, sample or instrument last.
    const auto checkZones = [&] (const char* bags, const char* generators, unsigned last)
    {
        const auto [bag, bagSize] = chunks[bags];
        const auto gen = chunks[generators].first;

        // A zone's generators run from its own bag index up to the next bag's index, so the final
        // bag is read only as the end of the one before it.
        for (auto b = bag; b + 4 < bag + bagSize; b += 4)
        {
            const auto first = u16 (b), end = u16 (b + 4);
            ASSERT_LT (first, end) << bags << " zone without generators";

            for (auto g = first; g < end; ++g)
            {
                const auto oper = u16 (gen + 4 * g);
                // Generator 43 is the key range; it may appear only as a zone's first generator.
                EXPECT_TRUE (oper != 43 || g == first) << generators << " key range not first";
                // Comparing the two booleans requires the closing generator to be exactly the last
                // one, and no earlier one.
                EXPECT_EQ (oper == last, g == end - 1) << generators << " zone not closed by generator " << last;
            }
        }
    };

    checkZones ("pbag", "pgen", 41);
    checkZones ("ibag", "igen", 53);
}
