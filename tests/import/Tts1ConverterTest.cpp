/*
 * Tests that convertTts1 turns a block built with Tts1BlockWriter into a Tts1Import, or refuses
 * it. Each test writes only the bytes it cares about into an otherwise default block, converts it
 * and compares fields of the result with expected numbers. The tables therefore record how raw
 * bytes map to settings: keeping the low 7 bits, centring on 64, clamping to ranges, and falling
 * back with a warning. The helpers in the anonymous namespace turn a refusal into a test failure
 * and make warnings and drum notes comparable as standard strings.
 */
#include "import/Tts1Converter.h"
#include "support/Tts1BlockWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Converts the writer's byte image. A refused block is reported with ADD_FAILURE, which does
    // not stop the test, and a default Tts1Import is returned so the remaining expectations still
    // run against default values.
    Tts1Import convert (const Tts1BlockWriter& block)
    {
        auto result = convertTts1 (block.toMemoryBlock());

        if (! result.has_value())
        {
            ADD_FAILURE() << "the block was refused";
            return {};
        }

        // Moves the import out of the optional rather than copying it, since the optional is
        // discarded on return.
        return std::move (*result);
    }

    // Turns each warning into a std::string, keeping their order, so whole lists compare with
    // EXPECT_EQ against Strings and print readably on mismatch; the ordering test depends on the
    // order being kept.
    std::vector<std::string> warningsOf (const Tts1Import& import)
    {
        std::vector<std::string> texts;

        for (const auto& w : import.warnings)
            texts.push_back (w.toStdString());

        return texts;
    }

    // Renders the six DrumNote fields in a fixed order as text, so a single string comparison
    // shows every field of both notes when any one differs.
    std::string describe (const DrumNote& n)
    {
        return "{" + std::to_string (n.level) + ", " + std::to_string (n.pan) + ", "
             + std::to_string (n.coarse) + ", " + std::to_string (n.fine) + ", "
             + std::to_string (n.reverb) + ", " + std::to_string (n.chorus) + "}";
    }

    using Strings = std::vector<std::string>;
}

//==============================================================================
TEST (Tts1ConvertTest, RefusesBlocksOfTheWrongSizeOrFirstField)
{
    // The default writer is the well-formed reference; each other case differs from it in one
    // respect.
    const auto valid = Tts1BlockWriter().toMemoryBlock();

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool converts;
    };

    // The size must match exactly, and one byte either way is refused. The first 32-bit field is
    // checked, but the one at offset 44 is not: setting it to 0 still converts. The scanner tests,
    // by contrast, give no instance for a record whose block has a wrong value there.
    const Case cases[] =
    {
        { "valid block",                    valid,                                                  true },
        { "field at offset 44 not tested",  Tts1BlockWriter().setUint32 (44, 0).toMemoryBlock(),    true },
        { "one byte short",                 juce::MemoryBlock (valid.getData(), valid.getSize() - 1), false },
        { "one byte long",                  [&] { auto b = valid; b.append ("x", 1); return b; }(), false },
        { "empty",                          juce::MemoryBlock(),                                    false },
        { "first field 304841",             Tts1BlockWriter().setUint32 (0, 304841).toMemoryBlock(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (convertTts1 (c.block).has_value(), c.converts);
    }
}

TEST (Tts1ConvertTest, PartRecordBecomesThePartsSettings)
{
    Tts1BlockWriter block;

    // Bytes with no counterpart hold junk, so that a field read from a
    // neighbouring offset shows up.
    for (size_t offset : { 0, 4, 5, 10, 20, 21, 25, 26, 30, 31, 34, 40, 45, 343, 345, 347, 349 })
        block.setPart (2, offset, 0x5A);

    // Bytes are written as ints, and negative values stand for signed bytes. For example, -12 at
    // offset 13 becomes coarse 52, that is 64 − 12. Values above 127 show masking to 7 bits: 0x85
    // gives program 5 and 0xE4 gives level 100 (0x64).
    const struct { size_t offset; int byte; } bytes[] =
    {
        {   1,    5 }, {   2,  121 }, {   3, 0x85 }, {   6, 0xE4 }, {   7,   30 }, {   8, 0xC6 },
        {   9,   20 }, {  11,    0 }, {  12,    0 }, {  13,  -12 }, {  14,   10 }, {  15,  -10 },
        {  16,   12 }, {  17,    1 }, {  18,    2 }, {  19,    3 }, {  22,    4 }, {  23,    5 },
        {  24,    6 }, {  27,    2 }, {  28,   -6 }, {  29,    7 }, {  32,   -1 }, {  33, 0xB2 },
        {  46,  -20 }, { 344,    9 }, { 348, 0xFF },
    };

    for (const auto& b : bytes)
        block.setPart (2, b.offset, b.byte);

    const auto result = convert (block);
    const auto& part = result.parts[2];

    // Centred fields add the signed byte to 64: cutoff 10 gives 74, fine -20 gives 44 and eqBass
    // -6 gives 58. modDepth keeps the low 7 bits of 0xB2, which is 50.
    const struct { const char* name; int actual, expected; } fields[] =
    {
        { "bankLsb",        part.bankLsb,          5 },
        { "bankMsb",        part.bankMsb,        121 },
        { "drum",           part.drum,             0 },
        { "program",        part.program,          5 },     // low 7 bits
        { "level",          part.level,          100 },
        { "pan",            part.pan,             30 },
        { "reverb",         part.reverb,          70 },
        { "chorus",         part.chorus,          20 },
        { "mono",           part.mono,             1 },     // byte 0 = mono
        { "coarse",         part.coarse,          52 },
        { "cutoff",         part.cutoff,          74 },
        { "resonance",      part.resonance,       54 },
        { "bendRange",      part.bendRange,       12 },
        { "vibratoRate",    part.vibratoRate,     65 },
        { "vibratoDepth",   part.vibratoDepth,    66 },
        { "vibratoDelay",   part.vibratoDelay,    67 },
        { "attack",         part.attack,          68 },
        { "decay",          part.decay,           69 },
        { "release",        part.release,         70 },
        { "eqOn",           part.eqOn,             1 },
        { "eqBass",         part.eqBass,          58 },
        { "eqMid",          part.eqMid,           71 },
        { "eqTreble",       part.eqTreble,        63 },
        { "modDepth",       part.modDepth,        50 },
        { "fine",           part.fine,            44 },
        { "portamento",     part.portamento,       1 },
        { "portamentoTime", part.portamentoTime, 127 },
    };

    for (const auto& f : fields)
        EXPECT_EQ (f.actual, f.expected) << f.name;

    // Offset 11 is written as 0, the value the Character test shows raises no warning, so a record
    // with no out-of-range bytes gives an empty list.
    EXPECT_TRUE (result.warnings.isEmpty());
}

TEST (Tts1ConvertTest, OutOfRangeBytesAreClamped)
{
    struct Case
    {
        size_t offset;
        int byte;
        // A pointer to an int member of PartState, so one table can check a different field per
        // case through .*.
        int PartState::* field;
        const char* name;
        int expected;
    };

    // Ranges read off the table: eqBass, eqMid and eqTreble are clamped to 52..76, coarse to
    // 16..112, fine to 14..114, and bendRange is capped at 24. Other fields such as cutoff stay
    // within 0..127. Bank bytes are clamped, not masked, so 200 and 248 both give 127.
    const Case cases[] =
    {
        {  14, -128, &PartState::cutoff,       "cutoff",         0 },
        {  14,  127, &PartState::cutoff,       "cutoff",       127 },
        {  19, -128, &PartState::vibratoDelay, "vibratoDelay",   0 },
        {  24,  127, &PartState::release,      "release",      127 },
        {  28, -128, &PartState::eqBass,       "eqBass",        52 },
        {  28,  -13, &PartState::eqBass,       "eqBass",        52 },
        {  29,   12, &PartState::eqMid,        "eqMid",         76 },
        {  32,  127, &PartState::eqTreble,     "eqTreble",      76 },
        {  13, -128, &PartState::coarse,       "coarse",        16 },
        {  13,  -48, &PartState::coarse,       "coarse",        16 },
        {  13,  127, &PartState::coarse,       "coarse",       112 },
        {  46, -128, &PartState::fine,         "fine",          14 },
        {  46,  127, &PartState::fine,         "fine",         114 },
        {  16,   25, &PartState::bendRange,    "bendRange",     24 },
        {  16,  255, &PartState::bendRange,    "bendRange",     24 },
        {   1,  200, &PartState::bankLsb,      "bankLsb",      127 },
        {   2,  248, &PartState::bankMsb,      "bankMsb",      127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " from " + std::to_string (c.byte));
        // Each case uses part 7 of a fresh block, so only the one written byte differs from the
        // defaults.
        const auto result = convert (Tts1BlockWriter().setPart (7, c.offset, c.byte));

        EXPECT_EQ (result.parts[7].*(c.field), c.expected);
        // Byte 248 has 120 in its low 7 bits, the bankMsb that makes a drum part in the drum
        // tests. The part stays melodic because the byte is clamped to 127 rather than masked.
        EXPECT_FALSE (result.parts[7].drum);
    }
}

//==============================================================================
TEST (Tts1ConvertTest, DrumKeyLevelAndPanBecomeRelativeToTheKit)
{
    struct Case
    {
        int program, note, recordLevel, recordPan;
        int level, pan;
        const char* what;
    };

    // Level is scaled so that the kit's own value for the key maps to 127, then rounded to
    // nearest. At key 42 the kit level is 95, so 50 becomes 50 × 127 / 95 = 66.8, giving 67. At
    // key 37, 100 of 120 gives 105.8, giving 106, and 127 of 120 is limited to 127. Pan moves so
    // that the kit's pan lands on 64 and stays within 1..127.
    const Case cases[] =
    {
        {  0, 42,   95,  84, 127,  64, "the kit's own level and pan" },
        {  0, 42,   50,   0,  67,   1, "level 50 of 95 rounded; pan below 1" },
        {  0, 60,  100, 127, 100,  92, "full kit level" },
        {  0, 58,   90, 127,  90, 127, "pan above 127" },
        {  0, 37,  100,  64, 106,  64, "level 100 of 120" },
        {  0, 37,  127,  64, 127,  64, "level above the kit's, limited" },
        {  0, 38, 0xE4,0xC0, 100,  64, "record bytes keep their low 7 bits" },
        { 25, 37,  100,  64, 100,  64, "Analog Set: its own row" },
        {  1, 37,  100,  64, 106,  64, "program without a set: Standard row" },
        { 48, 38,  100,  44, 100,  64, "Orchestra Set pan" },
        { 56, 47,   45,  64,  64,  64, "SFX Set level 45 of 90 is 63.5, ties to even" },
        { 56, 47,   90,  64, 127,  64, "SFX Set level 90 of 90" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // bankMsb 120 at offset 2 makes part 9 a drum part. The program at offset 3 picks the set
        // whose row of kit values applies, and a program with no set, like 1, uses the Standard
        // row.
        Tts1BlockWriter block;
        // The reverb byte 0x85 keeps its low 7 bits, 5, and chorus 33 passes unchanged, as checked
        // below for every case.
        block.setPart (9, 2, 120).setPart (9, 3, c.program)
             .setUsedNote (9, c.note, c.recordLevel, c.recordPan, 0x85, 33);

        const auto converted = convert (block);
        const auto& note = converted.parts[9].drumNotes[(size_t) c.note];

        EXPECT_EQ (note.level, c.level);
        EXPECT_EQ (note.pan, c.pan);
        EXPECT_EQ (note.reverb, 5);
        EXPECT_EQ (note.chorus, 33);
    }
}

TEST (Tts1ConvertTest, DrumKeysTakeTriplesAlwaysAndNoteRecordsOnlyWhenUsed)
{
    // Builds the same part 4 for any bankMsb, so the drum run and the melodic runs see identical
    // triples and note records.
    const auto write = [] (int bankMsb)
    {
        Tts1BlockWriter block;
        block.setPart (4, 2, bankMsb);

        // Keys 21 and 108 carry extreme signed bytes to show clamping at both ends of the triple
        // range, while keys 36 and 38 carry ordinary offsets from 64.
        block.setNoteTriple (4, 21, -128, 127).setNoteTriple (4, 108, 127, -128)
             .setNoteTriple (4, 36, 5, -7).setNoteTriple (4, 38, -3, 2);

        // The last byte written by setNoteRecord decides whether setUsedNote's level, pan and
        // sends count. 0x21 and 0xFF are taken and 0x20 is not, matching the lowest bit in these
        // cases.
        block.setUsedNote (4, 36, 100, 70, 10, 11).setNoteRecord (4, 36, 0, 0x21);
        block.setUsedNote (4, 38, 100, 70, 10, 11).setNoteRecord (4, 38, 0, 0x20);
        block.setUsedNote (4, 40, 100, 70, 10, 11).setNoteRecord (4, 40, 0, 0xFF);
        return block;
    };

    const auto drum = convert (write (120)).parts[4];

    ASSERT_TRUE (drum.drum);

    // Coarse and fine come from the triple even when a record is used. Key 36 gets 64 + 5 = 69 and
    // 64 − 7 = 57 beside the record's level, pan and sends. Key 40 has a used record but no
    // triple, so its tuning stays at 64.
    const struct { int note; DrumNote expected; const char* what; } notes[] =
    {
        {  20, { 127, 64,  64, 64, 127,  0 }, "below the triples: default" },
        {  21, { 127, 64,  16, 114, 127, 0 }, "first triple, clamped" },
        { 108, { 127, 64, 112, 14, 127,  0 }, "last triple, clamped" },
        { 109, { 127, 64,  64, 64, 127,  0 }, "above the triples: default" },
        {  36, { 100, 70,  69, 57,  10, 11 }, "record used from 0x21" },
        {  38, { 127, 64,  61, 66, 127,  0 }, "record at 0x20 unused, triple taken" },
        {  40, { 100, 70,  64, 64,  10, 11 }, "record used at 0xFF" },
        {  35, { 127, 64,  64, 64,  20,  0 }, "untouched key keeps the kit's sends" },
    };

    for (const auto& n : notes)
        EXPECT_EQ (describe (drum.drumNotes[(size_t) n.note]), describe (n.expected)) << n.what;

    // For a melodic part, neither triples nor used records reach drumNotes, so every key stays at
    // its default. Byte 248 is included because its low 7 bits equal 120.
    for (int bankMsb : { 121, 0, 248 })
    {
        SCOPED_TRACE (bankMsb);
        const auto melodic = convert (write (bankMsb)).parts[4];

        EXPECT_FALSE (melodic.drum);

        for (int note = 0; note < PartState::numDrumNotes; ++note)
            ASSERT_TRUE (melodic.isDrumNoteAtDefault (note)) << note;
    }
}

//==============================================================================
TEST (Tts1ConvertTest, EffectTypesOutsideTheTablesFallBackWithAWarning)
{
    struct Case
    {
        uint32_t reverbField, chorusField;
        int reverbType, chorusType;
        Strings warnings;
    };

    // Types outside the tables fall back to reverb 4 and chorus 2, with one warning each, reverb
    // before chorus. The warning shows the field clamped to 127, so 200, 0x80000000 and 0xFFFFFFFF
    // all read 127, while 5 and 6 appear as written. Reverb 5 is refused although 3 and 8 are
    // accepted, so the accepted types are not one contiguous range.
    const Case cases[] =
    {
        {          8,          5, 8, 5, {} },
        {          0,          0, 0, 0, {} },
        {        200,          6, 4, 2, { "Unknown reverb type 127", "Unknown chorus type 6" } },
        {          5,          1, 4, 1, { "Unknown reverb type 5" } },
        {          3, 0x80000000, 3, 2, { "Unknown chorus type 127" } },
        { 0xFFFFFFFF,        127, 4, 2, { "Unknown reverb type 127", "Unknown chorus type 127" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.reverbField) + ", " + std::to_string (c.chorusField));
        const auto result = convert (Tts1BlockWriter().setUint32 (304795, c.reverbField)
                                                      .setUint32 (304803, c.chorusField));

        EXPECT_EQ (result.effects.reverbType, c.reverbType);
        EXPECT_EQ (result.effects.chorusType, c.chorusType);
        EXPECT_EQ (warningsOf (result), c.warnings);
    }
}

TEST (Tts1ConvertTest, EffectValuesAndSwitches)
{
    // The bytes at 304793 and 304794 are switches: 0 turns reverb off and 0x80 turns chorus on.
    // The 32-bit fields are clamped to 127 as unsigned values, not cut to 7 bits, so 128,
    // 0x80000000 and 0xFFFFFFFF all give 127, while 9 stays 9.
    const auto result = convert (Tts1BlockWriter().set (304793, 0).set (304794, 0x80)
                                                  .setUint32 (304799, 0xFFFFFFFF)
                                                  .setUint32 (304807, 128)
                                                  .setUint32 (304811, 9)
                                                  .setUint32 (304815, 0x80000000)
                                                  .setUint32 (304819, 127));

    // Fields not assigned here keep the values of a default-constructed EffectSettings.
    EffectSettings expected;
    expected.reverbOn       = false;
    expected.reverbType     = 4;
    expected.reverbTime     = 127;
    expected.chorusOn       = true;
    expected.chorusType     = 2;
    expected.chorusFeedback = 127;
    expected.chorusRate     = 9;
    expected.chorusDepth    = 127;
    expected.chorusToReverb = 127;

    EXPECT_TRUE (result.effects == expected);
    // Byte 1 turns reverb on, the counterpart of the 0 above.
    EXPECT_TRUE (convert (Tts1BlockWriter().set (304793, 1)).effects.reverbOn);
}

//==============================================================================
TEST (Tts1ConvertTest, SystemSettings)
{
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float cents;
        int keyShiftByte, volumeByte;
        SystemSettings expected;
    };

    // The tune is a float in cents at offset 53, clamped to ±100. The expected masterTune follows
    // 4400 × 2^(cents / 1200), rounded: 50 cents gives 4528.9, so 4529, and −100 gives 4153.0. NaN
    // and ±infinity give 4400, as 0 cents does, while huge finite values clamp. Key shift clamps
    // to ±24. Volume keeps its low 7 bits, so 0xFF gives 127 and 0x80 gives 0.
    const Case cases[] =
    {
        {    0.0f,    0,  100, { 100, 4400,   0 } },
        {   50.0f,   12, 0xFF, { 127, 4529,  12 } },
        {  -50.0f,  -12, 0x80, {   0, 4275, -12 } },
        {  100.0f,   24,    1, {   1, 4662,  24 } },
        { -100.0f,  -24,    1, {   1, 4153, -24 } },
        {  1.0e30f,  25,    1, {   1, 4662,  24 } },
        { -1.0e30f, -30,    1, {   1, 4153, -24 } },
        {  FLT_MAX,  127,   1, {   1, 4662,  24 } },
        { -FLT_MAX, -128,   1, {   1, 4153, -24 } },
        { std::numeric_limits<float>::quiet_NaN(), 0, 1, { 1, 4400, 0 } },
        {     inf,    0,    1, {   1, 4400,   0 } },
        {    -inf,    0,    1, {   1, 4400,   0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.cents) + " cents, key shift " + std::to_string (c.keyShiftByte));
        const auto result = convert (Tts1BlockWriter().setFloat (53, c.cents).set (57, c.keyShiftByte).set (48, c.volumeByte));

        EXPECT_EQ (result.system.masterVolume, c.expected.masterVolume);
        EXPECT_EQ (result.system.masterTune, c.expected.masterTune);
        EXPECT_EQ (result.system.keyShift, c.expected.keyShift);
        // None of these cases produces a warning, not even NaN or a clamped key shift.
        EXPECT_TRUE (result.warnings.isEmpty());
    }
}

TEST (Tts1ConvertTest, PolyphonyOtherThan48IsWarnedAbout)
{
    // Only 48 passes silently. The byte is reported unsigned, so 0xB0 shows as 176.
    const struct { int byte; Strings warnings; } cases[] =
    {
        {   48, {} },
        {   64, { "Polyphony limit 64" } },
        {    0, { "Polyphony limit 0" } },
        { 0xB0, { "Polyphony limit 176" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (warningsOf (convert (Tts1BlockWriter().set (49, c.byte))), c.warnings) << c.byte;
}

TEST (Tts1ConvertTest, CharacterValuesAreWarnedAboutWithTheirSign)
{
    // Part numbers in warnings count from 1, positive values carry a plus sign, and 0 gives no
    // warning.
    const struct { int part, value; Strings warnings; } cases[] =
    {
        {  1,    0, {} },
        {  1,    3, { "Part 2: Character +3" } },
        {  0,   -5, { "Part 1: Character -5" } },
        { 15,  127, { "Part 16: Character +127" } },
        {  9, -128, { "Part 10: Character -128" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (warningsOf (convert (Tts1BlockWriter().setPart (c.part, 11, c.value))), c.warnings) << c.value;
}

TEST (Tts1ConvertTest, WarningsComeInTheOrderTheyArise)
{
    // The bytes are set in a different order from the report. Character warnings come first, in
    // part order, then effect types, then polyphony.
    const auto result = convert (Tts1BlockWriter().set (49, 64)
                                                  .setUint32 (304795, 9)
                                                  .setPart (4, 11, -2)
                                                  .setPart (1, 11, 3));

    EXPECT_EQ (warningsOf (result), (Strings { "Part 2: Character +3", "Part 5: Character -2",
                                               "Unknown reverb type 9", "Polyphony limit 64" }));
}

//==============================================================================
TEST (Tts1ConvertTest, OutputsAreUsedOnlyWhenTheFlagIsSet)
{
    using Outputs = std::array<int, 16>;
    // Sixteen output bytes from 304823 onward. Values above 3 are limited to 3, so 9, 255 and 4
    // become 3.
    const std::array<int, 16> bytes { 0, 1, 2, 3, 9, 255, 1, 2, 3, 0, 1, 2, 3, 4, 0, 1 };

    // Any non-zero flag byte at 304839 turns the outputs on, 0x80 included. With 0 the bytes are
    // ignored and every output is 0.
    const struct { int flag; Outputs expected; } cases[] =
    {
        {    0, Outputs {} },
        {    1, Outputs { 0, 1, 2, 3, 3, 3, 1, 2, 3, 0, 1, 2, 3, 3, 0, 1 } },
        { 0x80, Outputs { 0, 1, 2, 3, 3, 3, 1, 2, 3, 0, 1, 2, 3, 3, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        Tts1BlockWriter block;
        block.set (304839, c.flag);

        for (size_t i = 0; i < bytes.size(); ++i)
            block.set (304823 + i, bytes[i]);

        EXPECT_EQ (convert (block).outputs, c.expected) << c.flag;
    }
}
