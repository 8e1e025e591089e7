/*
 * Tests for naming and colouring a part. programNumberText shows the one-based program in three
 * digits. instrumentName picks a drum set name, a preset named by the bank, or the GM name with a
 * variation suffix. categoryColour uses the drum colour for drum parts and otherwise a colour by
 * program family. fakeBankName answers only three bank/program pairs and returns an empty string
 * for the rest.
 */
#include "editor/InstrumentNames.h"
#include "look/CategoryColours.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // A sound bank with a preset of its own for two of the variations that
    // need one: 4/1 (bank 8, program 4) and 5/3, which borrows program 4 of
    // bank 0. Everything else is missing, as in a GM-only bank.
    juce::String fakeBankName (int bank, int program)
    {
        // Keyed by (bank, program). An empty result counts as no preset for that pair.
        static const std::map<std::pair<int, int>, const char*> presets
        {
            { { 8, 4 }, "Detuned EP 1" },
            { { 0, 4 }, "Rhodes" },
            { { 0, 0 }, "Yamaha Grand" },   // capital presets never name a variation
        };

        const auto it = presets.find ({ bank, program });
        return it != presets.end() ? juce::String (it->second) : juce::String();
    }

    // The LSB is the variation; the default MSB is 121 and the default LSB is 0.
    PartState melodic (int program, int msb = 121, int lsb = 0)
    {
        PartState p;
        p.program = program;
        p.bankMsb = msb;
        p.bankLsb = lsb;
        return p;
    }

    PartState drums (int program)
    {
        PartState p;
        p.drum = true;
        p.bankMsb = 120;
        p.program = program;
        return p;
    }
}

//==============================================================================
TEST (InstrumentNamesTest, ProgramNumbersHaveThreeDigits)
{
    // Adds one and pads with zeros to three digits, so 9 becomes "010" and 127 becomes "128".
    EXPECT_EQ (programNumberText (0), "001");
    EXPECT_EQ (programNumberText (9), "010");
    EXPECT_EQ (programNumberText (99), "100");
    EXPECT_EQ (programNumberText (127), "128");
}

TEST (InstrumentNamesTest, PartsAreNamedByDrumSetVariationOrProgram)
{
    const ProgramNameFunction bank = fakeBankName;
    const ProgramNameFunction none;
    // Three lookups: the fake bank, an empty function object, and one that names nothing.
    const ProgramNameFunction emptyBank = [] (int, int) { return juce::String(); };

    struct Case { const char* what; PartState part; const ProgramNameFunction* names; const char* expected; };

    // Traced cases: program 4 with LSB 1 uses the bank's "Detuned EP 1". Program 5 with LSB 1
    // finds no preset and falls back to "Electric Piano 2 (var. 1)". Program 200 has no GM name,
    // giving "201 ". An LSB under MSB 0 is ignored. Drum program 26 has no set, giving "Standard
    // Set".
    const Case cases[] =
    {
        { "default part",                 melodic (0),          &bank,      "001 Acoustic Grand Piano" },
        { "last program",                 melodic (127),        &bank,      "128 Gunshot" },
        { "program beyond the table",     melodic (200),        &bank,      "201 " },
        { "variation the table lacks",    melodic (0, 121, 3),  &bank,      "001 Acoustic Grand Piano" },
        { "variation on the capital",     melodic (0, 121, 1),  &bank,      "001 Acoustic Grand Piano (var. 1)" },
        { "variation with its preset",    melodic (4, 121, 1),  &bank,      "005 Detuned EP 1" },
        { "borrowed preset",              melodic (5, 121, 3),  &bank,      "006 Rhodes" },
        { "preset missing in the bank",   melodic (5, 121, 1),  &bank,      "006 Electric Piano 2 (var. 1)" },
        { "no bank function",             melodic (4, 121, 1),  &none,      "005 Electric Piano 1 (var. 1)" },
        { "bank without names",           melodic (4, 121, 1),  &emptyBank, "005 Electric Piano 1 (var. 1)" },
        { "LSB outside bank 121",         melodic (4, 0, 1),    &bank,      "005 Electric Piano 1" },
        { "standard set",                 drums (0),            &bank,      "Standard Set" },
        { "jazz set",                     drums (32),           &bank,      "Jazz Set" },
        { "program without a set",        drums (26),           &bank,      "Standard Set" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (instrumentName (c.part, *c.names), juce::String (c.expected));
    }
}

TEST (InstrumentNamesTest, CategoryColourFollowsDrumFlagThenFamily)
{
    struct Case { PartState part; juce::uint32 expected; };

    // Programs 15 and 16 lie on each side of a family boundary. 500 and -9 check the clamping at
    // each end.
    const Case cases[] =
    {
        { melodic (0),     0xFF4A9EFF },
        { melodic (15),    0xFF4A9EFF },
        { melodic (16),    0xFFB8C94A },
        { melodic (39),    0xFF3CC48F },
        { melodic (56),    0xFFEF7D4F },
        { melodic (104),   0xFF2FB8C0 },
        { melodic (127),   0xFF9A9AA0 },
        { melodic (500),   0xFF9A9AA0 },   // clamped to the last family
        { melodic (-9),    0xFF4A9EFF },   // clamped to the first
        { drums (0),       drumKitColour },
        { drums (127),     drumKitColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.part.program);
        EXPECT_EQ (categoryColour (c.part), c.expected);
    }
}
