/*
 * Checks typed entry for value displays. parseTypedValue reads a number out of a typed text, and
 * findValueForText picks the value in a range whose formatted text matches or is nearest.
 * typedValueToInt clamps a typed number into a range and rounds it. The local formatters and the
 * displays table pair each text function with its range, so that every test can run over all of
 * them. Together they require that any text a knob shows types back to a value showing the same
 * text, and that numbers far outside the int range land on the nearer end of the range.
 */
#include "plugin/ValueTexts.h"
#include "widgets/TypedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The value texts the editor's knobs show. offsetText and the two pan
    // texts belong to the pages, written here as the pages write them.
    juce::String plainText (int v)    { return juce::String (v); }
    // 64 shows "0", 65 shows "+1" and 63 shows "-1". Only values above 64 get a plus sign; the
    // minus comes from the number itself.
    juce::String offsetText (int v)   { return v > 64 ? "+" + juce::String (v - 64) : juce::String (v - 64); }
    juce::String eqKnobText (int v)   { return offsetText (v) + " dB"; }
    // 64 shows "C", 60 shows "L4" and 70 shows "R6".
    juce::String rowPanText (int v)   { return v == 64 ? "C" : v < 64 ? "L" + juce::String (64 - v) : "R" + juce::String (v - 64); }
    // Like the row pan, but the centre shows "0" and the side letter is put before the distance
    // from 64.
    juce::String notePanText (int v)  { return v == 64 ? "0" : (v < 64 ? "L" : "R") + juce::String (std::abs (v - 64)); }

    struct Display
    {
        const char* name;
        std::function<juce::String (int)> text;
        int minimum, maximum;
    };

    // Each display's range is inclusive at both ends. The round-trip test formats every value from
    // minimum to maximum.
    const Display displays[] = {
        { "plain number",    plainText,          0,  127 },
        { "offset",          offsetText,        16,  112 },
        { "equaliser knob",  eqKnobText,        52,   76 },
        { "equaliser param", eqBandText,        52,   76 },
        { "row pan",         rowPanText,         0,  127 },
        { "drum-note pan",   notePanText,        1,  127 },
        { "reverb time",     reverbTimeText,     0,  127 },
        { "chorus rate",     chorusRateText,     0,  127 },
        { "chorus depth",    chorusDepthText,    0,  127 },
        { "chorus feedback", chorusFeedbackText, 0,  127 },
        { "chorus send",     chorusSendText,     0,  127 },
        { "master tune",     masterTuneText,  4153, 4662 },
        { "key shift",       signedText,       -24,   24 },
    };
}

TEST (TypedValue, ParsesEveryFormTheControlsShow)
{
    // An empty value means the text must be rejected as holding no number.
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        // pan positions
        { " L 12 ",     -12.0 }, { "r5",     5.0 }, { "L63",    -63.0 }, { "R63",   63.0 },
        { "l-3",          3.0 },     // the sign and the side cancel
        // signed offsets and decibels
        { "+3",           3.0 }, { "-5",    -5.0 }, { "0",        0.0 },
        { "+3 dB",        3.0 }, { "-12 dB", -12.0 },
        // units
        { "1.8 s",        1.8 }, { "0.37 Hz", 0.37 }, { "40.0 ms", 40.0 },
        { "6 %",          6.0 }, { "100 %", 100.0 }, { "440.0 Hz", 440.0 },
        // a comma is a decimal point; the number ends at the first other character
        { "1,5",          1.5 }, { "12abc",  12.0 }, { "3.5.2",    3.5 },
        { ".5",           0.5 },
        // nonsense
        { "abc12",  std::nullopt }, { "-",      std::nullopt }, { "",       std::nullopt },
        { "   ",    std::nullopt }, { ".",      std::nullopt }, { "+-.",    std::nullopt },
        { "C",      std::nullopt }, { "L",      std::nullopt }, { "R dB",   std::nullopt },
        { "dB 3",   std::nullopt }, { "Large Hall", std::nullopt }, { "Chorus 3", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = parseTypedValue (juce::CharPointer_UTF8 (c.text));
        // ASSERT stops the case before an empty optional could be dereferenced below.
        ASSERT_EQ (value.has_value(), c.value.has_value());

        if (c.value.has_value())
            EXPECT_DOUBLE_EQ (*value, *c.value);
    }
}

TEST (TypedValue, EveryDisplayedTextTypesBackToItsValue)
{
    // Typing what a knob shows must land on a value that shows the same.
    for (const auto& d : displays)
    {
        SCOPED_TRACE (d.name);

        // The test compares texts, not values, because several values can show one text: reverb
        // time 63 and 64 both show "1.8 s".
        for (int v = d.minimum; v <= d.maximum; ++v)
        {
            const auto shown = d.text (v);
            const auto found = findValueForText (shown, d.minimum, d.maximum, d.text);
            ASSERT_TRUE (found.has_value()) << shown;
            EXPECT_EQ (d.text (*found), shown);
        }
    }
}

TEST (TypedValue, NearestValueForTypedNumbers)
{
    struct Case { const char* what; std::function<juce::String (int)> text; int minimum, maximum;
                  const char* typed; std::optional<int> value; };
    // "64.5" gives 64 because halves round to even. Row pan "0" gives 63: "C" carries no number,
    // so 0 is one away from both L1 (63) and R1 (65), and the lower value is expected. "r 10" is
    // 64 + 10 = 74. "l 100" and "-20 dB" clamp to the range's minimum. "+3" on the equaliser is 64
    // + 3 = 67.
    const Case cases[] = {
        { "plain",           plainText,      0,  127, "64",      64 },
        { "plain",           plainText,      0,  127, "64.4",    64 },
        { "plain, a tie",    plainText,      0,  127, "64.5",    64 },
        { "plain",           plainText,      0,  127, "64.6",    65 },
        { "plain, above",    plainText,      0,  127, "500",    127 },
        { "plain, below",    plainText,      0,  127, "-5",       0 },
        { "plain, letter",   plainText,      0,  127, "x",       std::nullopt },
        { "row pan",         rowPanText,     0,  127, "c",       64 },
        { "row pan, number", rowPanText,     0,  127, "0",       63 },
        { "row pan",         rowPanText,     0,  127, "r 10",    74 },
        { "row pan",         rowPanText,     0,  127, "l 100",    0 },
        { "row pan, word",   rowPanText,     0,  127, "centre",  std::nullopt },
        { "equaliser",       eqKnobText,    52,   76, "+3",      67 },
        { "equaliser",       eqKnobText,    52,   76, "-20 dB",  52 },
        { "master tune",     masterTuneText, 4153, 4662, "441",  4410 },
        { "master tune",     masterTuneText, 4153, 4662, "440,26", 4403 },
        { "key shift",       signedText,   -24,   24, "-7",      -7 },
        { "chorus rate",     chorusRateText, 0,  127, "1 Hz",     8 },
        { "reverb time",     reverbTimeText, 0,  127, "1.8",     63 },     // 63 and 64 both show 1.8 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.what) + ": " + c.typed);
        EXPECT_EQ (findValueForText (c.typed, c.minimum, c.maximum, c.text), c.value);
    }
}

TEST (TypedValue, NumbersBeyondTheIntRangeGoToTheNearerEndOfEveryDisplay)
{
    // Four hundred nines overflow a double, so the text reads as infinity rather than failing.
    const auto infinite = juce::String::repeatedString ("9", 400);     // reads as infinity

    // top: the value shown with the highest number, else the lowest; a text
    // without digits finds nothing.
    struct Case { juce::String text; std::optional<bool> top; };
    // Words such as "nan" and "Infinity" have no digits, so they find nothing even though a number
    // parser could read them.
    const Case cases[] {
        { "2147483648", true }, { "4294967296", true }, { "99999999999999999999", true }, { infinite, true },
        { "-2147483649", false }, { "-4294967296", false }, { "-99999999999999999999", false }, { "-" + infinite, false },
        { "nan", std::nullopt }, { "-inf", std::nullopt }, { "Infinity", std::nullopt },
    };

    for (const auto& d : displays)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (d.name) + ": " + c.text.substring (0, 24));
            const auto found = findValueForText (c.text, d.minimum, d.maximum, d.text);
            ASSERT_EQ (found.has_value(), c.top.has_value());

            if (found.has_value())
                EXPECT_EQ (d.text (*found), d.text (*c.top ? d.maximum : d.minimum));
        }
    }

    // The conversion every typed entry shares: clamp, then round.
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Conversion { double typed; std::optional<int> value; };
    // The typed number is clamped before rounding, so huge values and infinities land on 0 or 127.
    // NaN gives nothing, and halves inside the range round to even: 126.5 gives 126, 1.5 gives 2.
    const Conversion conversions[] {
        { 2147483648.0, 127 }, { 4294967296.0, 127 }, { 1.0e300, 127 }, { inf, 127 },
        { -4294967296.0, 0 },  { -1.0e300, 0 },       { -inf, 0 },
        { std::nan (""), std::nullopt },
        { 126.5, 126 }, { 0.5, 0 }, { 1.5, 2 },       // halves to even inside the range
    };

    for (const auto& c : conversions)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (typedValueToInt (c.typed, 0, 127), c.value);
    }
}

TEST (TypedValue, ExactTextWinsOverANearerNumber)
{
    // 1 shows "7", 2 shows "five": typing "five" is 2 although 7 is a number
    // and "five" is none; typing "6" picks the nearest number.
    const std::function<juce::String (int)> texts = [] (int v) { return juce::String (v == 2 ? "five" : v == 1 ? "7" : "9"); };
    // The match ignores case and surrounding spaces, and an exact text match wins even though 7 is
    // a number and "five" is not.
    EXPECT_EQ (findValueForText (" FIVE ", 0, 3, texts), 2);
    // 6 is one from 7 and three from 9, so value 1 is chosen.
    EXPECT_EQ (findValueForText ("6", 0, 3, texts), 1);

    // Equal texts: the lowest value.
    const std::function<juce::String (int)> halves = [] (int v) { return juce::String (v / 2); };
    // v / 2 makes 6 and 7 both show "3"; the lower value, 6, is expected.
    EXPECT_EQ (findValueForText ("3", 0, 9, halves), 6);
}

TEST (TypedValue, EmptyRangeNeverCallsTheFormatter)
{
    int calls = 0;
    const std::function<juce::String (int)> counted = [&] (int v) { ++calls; return juce::String (v); };

    // A minimum above the maximum is an empty range, and the result is nothing without one
    // formatter call.
    EXPECT_EQ (findValueForText ("5", 10, 9, counted), std::nullopt);
    EXPECT_EQ (calls, 0);

    // An exact match ends the search.
    EXPECT_EQ (findValueForText ("5", 0, 127, counted), 5);
    // Values 0 to 5 are formatted, six calls, and the exact match at 5 stops the search.
    EXPECT_EQ (calls, 6);

    // The largest int ends the range without wrapping round.
    EXPECT_EQ (findValueForText ("x", std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max(), counted), std::nullopt);
}
