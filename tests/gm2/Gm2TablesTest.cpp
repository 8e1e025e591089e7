/*
 * Checks the GM2 and GM lookup tables against fixed expectations: program and family names, drum
 * sets by program, the sound table's order and sound-bank presets, and the reverb and chorus types
 * by code. Each lookup returns a pointer into its table, or null (index -1) for anything absent,
 * so tests compare addresses rather than copies. The static asserts force the lookups to be
 * evaluated at compile time.
 */
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2DrumSets.h"
#include "gm2/Gm2ReverbTypes.h"
#include "gm2/Gm2Sounds.h"
#include "gm2/GmFamilyNames.h"
#include "gm2/GmProgramNames.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

// The lookups are meant for compile-time use as well.
static_assert (findGm2Sound (46, 1)->sfProgram == 15);
// Program 26 sits just after the Analog Set's 25 and belongs to no set.
static_assert (findGm2DrumSet (26) == nullptr);
// Reverb codes run 0, 1, 2, 3, 4, 8, so code 8 is the sixth entry and has index 5.
static_assert (gm2ReverbTypeIndex (8) == 5);

//==============================================================================
TEST (GmNamesTest, ProgramAndFamilyNamesAreSpelledAsTheStandard)
{
    struct Case { int program; std::string_view name; std::string_view family; };

    const Case cases[] =
    {
        {   0, "Acoustic Grand Piano",  "Piano" },
        {   3, "Honky-tonk Piano",      "Piano" },
        {   8, "Celesta",               "Chromatic Percussion" },
        {  24, "Acoustic Guitar (nylon)", "Guitar" },
        {  87, "Lead 8 (bass + lead)",  "Synth Lead" },
        { 103, "FX 8 (sci-fi)",         "Synth Effects" },
        { 109, "Bag pipe",              "Ethnic" },
        { 119, "Reverse Cymbal",        "Percussive" },
        { 120, "Guitar Fret Noise",     "Sound Effects" },
        { 127, "Gunshot",               "Sound Effects" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        EXPECT_EQ (gmProgramNames[(size_t) c.program], c.name);
        // Each family covers eight programs, so the family index is program / 8: program 87 gives
        // 10 ("Synth Lead") and 119 gives 14 ("Percussive").
        EXPECT_EQ (gmFamilyNames[(size_t) (c.program / 8)], c.family);
    }
}

//==============================================================================
TEST (Gm2DrumSetsTest, LookupFindsEachSetByProgramAndNothingElse)
{
    // One program per drum set, in table order; the loop indexes this array by set, so its nine
    // entries must match numGm2DrumSets.
    const int programs[] = { 0, 8, 16, 24, 25, 32, 40, 48, 56 };

    for (int i = 0; i < numGm2DrumSets; ++i)
        EXPECT_EQ (findGm2DrumSet (programs[i]), &gm2DrumSets[(size_t) i]) << programs[i];

    EXPECT_STREQ (gm2DrumSets.front().name, "Standard Set");
    EXPECT_STREQ (findGm2DrumSet (25)->name, "Analog Set");
    EXPECT_STREQ (gm2DrumSets.back().name, "SFX Set");

    // Neighbours of real set programs (1, 26, 57) and values outside 0 to 127 must all miss.
    for (int program : { -1, 1, 26, 57, 127, 128 })
        EXPECT_EQ (findGm2DrumSet (program), nullptr) << program;
}

//==============================================================================
TEST (Gm2SoundsTest, RowsAreSortedWithGaplessVariations)
{
    for (size_t i = 0; i < gm2Sounds.size(); ++i)
    {
        const auto& row = gm2Sounds[i];
        SCOPED_TRACE (testing::Message() << row.program << "/" << row.variation);

        // A row opens a program when it is the first row or its program differs from the row
        // before.
        const bool startsProgram = i == 0 || gm2Sounds[i - 1].program != row.program;

        if (startsProgram)
        {
            EXPECT_EQ (row.variation, 1);
            if (i > 0)
            {
                // Strictly rising programs keep each program's rows in one contiguous run.
                EXPECT_LT (gm2Sounds[i - 1].program, row.program);
            }
        }
        else
        {
            // Within a run, variations climb by exactly one, so there are no gaps.
            EXPECT_EQ (row.variation, gm2Sounds[i - 1].variation + 1);
        }

        // The lookup must yield this very row, which shows it searches the same table.
        EXPECT_EQ (findGm2Sound (row.program, row.variation), &row);
    }
}

TEST (Gm2SoundsTest, FiftyRowsPlayTheCapitalAndFourBorrowAnotherProgram)
{
    int capitalRows = 0;
    std::vector<const Gm2Sound*> borrowing;

    for (const auto& row : gm2Sounds)
    {
        // A capital row plays sound-bank bank 0 with the same program number; 46/1 uses bank 0 but
        // program 15, so it borrows and is not counted here.
        if (row.sfBank == 0 && row.sfProgram == row.program)
            ++capitalRows;

        if (row.sfProgram != row.program)
            borrowing.push_back (&row);
    }

    EXPECT_EQ (capitalRows, 50);

    const std::vector<const Gm2Sound*> expected
    {
        findGm2Sound (5, 3), findGm2Sound (5, 4), findGm2Sound (28, 3), findGm2Sound (46, 1)
    };
    // Rows are sorted by program, then variation, so the borrowing rows are collected in the same
    // order as this list.
    EXPECT_EQ (borrowing, expected);
}

TEST (Gm2SoundsTest, SpotRowsGiveTheirSoundBankPreset)
{
    struct Case { int program, variation, sfBank, sfProgram; };

    const Case cases[] =
    {
        {   0, 1,  0,   0 },    // first row
        {   5, 3,  0,   4 },
        {   5, 4,  8,   4 },
        {  14, 2,  9,  14 },
        {  25, 2, 16,  25 },
        {  28, 3,  0,  26 },
        {  38, 1,  1,  38 },
        {  39, 3, 11,  39 },
        {  46, 1,  0,  15 },
        { 102, 2,  2, 102 },
        { 125, 8,  8, 125 },
        { 127, 3,  3, 127 },    // last row
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.program << "/" << c.variation);
        const auto* row = findGm2Sound (c.program, c.variation);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->sfBank, c.sfBank);
        EXPECT_EQ (row->sfProgram, c.sfProgram);
    }

    // The first and last spot cases are also the table's two ends.
    EXPECT_EQ (&gm2Sounds.front(), findGm2Sound (0, 1));
    EXPECT_EQ (&gm2Sounds.back(), findGm2Sound (127, 3));
}

TEST (Gm2SoundsTest, MissingVariationsAreNotFound)
{
    struct Case { int program, variation; };

    // Program 0 holds variations 1 and 2 only, and variation 0 is never stored.
    const Case cases[] =
    {
        {   0, 3 },     // one past program 0's last variation
        {   0, 0 },     // the capital is not a variation
        {   8, 1 },     // a program without variations
        { 125, 9 },
        { 127, 4 },
        { 128, 1 },
        {  -1, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findGm2Sound (c.program, c.variation), nullptr) << c.program << "/" << c.variation;
}

//==============================================================================
TEST (Gm2EffectTypesTest, ReverbTypesAreFoundByCodeWithTheirDefaultTime)
{
    std::vector<int> codes;
    for (const auto& type : gm2ReverbTypes)
        codes.push_back (type.code);

    // Codes 5 to 7 are absent, which is why code 8 does not match its index.
    EXPECT_EQ (codes, (std::vector<int> { 0, 1, 2, 3, 4, 8 }));

    EXPECT_STREQ (gm2ReverbTypes.front().name, "Small Room");
    EXPECT_EQ (gm2ReverbTypes.front().defaultTime, 44);

    EXPECT_EQ (gm2ReverbTypeIndex (4), 4);
    EXPECT_STREQ (findGm2ReverbType (4)->name, "Large Hall");
    EXPECT_EQ (findGm2ReverbType (4)->defaultTime, 64);

    EXPECT_EQ (gm2ReverbTypeIndex (8), 5);
    EXPECT_STREQ (findGm2ReverbType (8)->name, "Plate");
    EXPECT_EQ (findGm2ReverbType (8)->defaultTime, 50);

    // Codes inside the gap and codes past the last entry must miss in both lookups.
    for (int code : { -1, 5, 6, 7, 9, 127 })
    {
        EXPECT_EQ (gm2ReverbTypeIndex (code), -1) << code;
        EXPECT_EQ (findGm2ReverbType (code), nullptr) << code;
    }
}

TEST (Gm2EffectTypesTest, ChorusTypesAreFoundByCodeWithTheirDefaults)
{
    // Chorus codes have no gap, so each code equals its index, and every type's send to reverb is
    // 0.
    for (int code = 0; code < numGm2ChorusTypes; ++code)
    {
        EXPECT_EQ (gm2ChorusTypeIndex (code), code);
        EXPECT_EQ (findGm2ChorusType (code)->sendToReverb, 0) << code;
    }

    // Codes start at 0 while names count from 1, so code 2 is "Chorus 3".
    const auto* chorus3 = findGm2ChorusType (2);
    EXPECT_STREQ (chorus3->name, "Chorus 3");
    EXPECT_EQ (chorus3->rate, 3);
    EXPECT_EQ (chorus3->depth, 19);
    EXPECT_EQ (chorus3->feedback, 8);

    const auto* chorus4 = findGm2ChorusType (3);
    EXPECT_STREQ (chorus4->name, "Chorus 4");
    EXPECT_EQ (chorus4->rate, 9);
    EXPECT_EQ (chorus4->depth, 16);
    EXPECT_EQ (chorus4->feedback, 16);

    const auto* flanger = findGm2ChorusType (5);
    EXPECT_STREQ (flanger->name, "Flanger");
    EXPECT_EQ (flanger->rate, 1);
    EXPECT_EQ (flanger->depth, 5);
    EXPECT_EQ (flanger->feedback, 112);

    // Code 6 is the first past the Flanger's 5.
    for (int code : { -1, 6, 8, 127 })
    {
        EXPECT_EQ (gm2ChorusTypeIndex (code), -1) << code;
        EXPECT_EQ (findGm2ChorusType (code), nullptr) << code;
    }
}
