/*
 * Checks the text each formatting function gives for sample setting values, including end points
 * and rounding cases, and checks that the reverb and chorus type-name lists hold six entries in
 * table order.
 */
#include "plugin/ValueTexts.h"

#include <gtest/gtest.h>

#include <functional>

//==============================================================================
TEST (ValueTexts, TextsOfTheSettings)
{
    // std::function lets free functions and lambdas wrapping formatWithUnit share one table; the
    // function field is only a label for failure output.
    struct Case { const char* function; std::function<juce::String (int)> text; int value; const char* expected; };

    // The cases pin the mappings down by example: masterTuneText reads tenths of a hertz, so 4153
    // gives 415.3 Hz; eqBandText centres on 64, so 52 is 64 - 12 and shows -12 dB while 67 shows
    // +3 dB with its sign; formatWithUnit with no decimals rounds 969 / 10 = 96.9 to 97.
    const Case cases[] = {
        { "reverbTimeText",      reverbTimeText,      0,    "0.4 s" },
        { "reverbTimeText",      reverbTimeText,      40,   "1.0 s" },
        { "reverbTimeText",      reverbTimeText,      64,   "1.8 s" },
        { "reverbTimeText",      reverbTimeText,      127,  "8.8 s" },
        { "chorusRateText",      chorusRateText,      0,    "0.00 Hz" },
        { "chorusRateText",      chorusRateText,      3,    "0.37 Hz" },
        { "chorusRateText",      chorusRateText,      127,  "15.49 Hz" },
        { "chorusDepthText",     chorusDepthText,     0,    "0.3 ms" },
        { "chorusDepthText",     chorusDepthText,     127,  "40.0 ms" },
        { "chorusFeedbackText",  chorusFeedbackText,  0,    "0 %" },
        { "chorusFeedbackText",  chorusFeedbackText,  8,    "6 %" },
        { "chorusFeedbackText",  chorusFeedbackText,  127,  "97 %" },
        { "chorusSendText",      chorusSendText,      64,   "50 %" },
        { "chorusSendText",      chorusSendText,      127,  "100 %" },     // 0.00787 per step: 99.949 rounds up
        { "masterTuneText",      masterTuneText,      4400, "440.0 Hz" },
        { "masterTuneText",      masterTuneText,      4153, "415.3 Hz" },
        { "masterTuneText",      masterTuneText,      4662, "466.2 Hz" },
        { "eqBandText",          eqBandText,          52,   "-12 dB" },
        { "eqBandText",          eqBandText,          64,   "0 dB" },
        { "eqBandText",          eqBandText,          67,   "+3 dB" },
        { "eqBandText",          eqBandText,          76,   "+12 dB" },
        { "signedText",          signedText,          12,   "+12" },
        { "signedText",          signedText,          0,    "0" },
        { "signedText",          signedText,          -5,   "-5" },
        { "signedText",          signedText,          -24,  "-24" },
        { "formatWithUnit 2",    [] (int v) { return formatWithUnit (v, 2, "Hz"); },             3,    "3.00 Hz" },      // fixed notation keeps the zeros
        { "formatWithUnit 0",    [] (int v) { return formatWithUnit (v / 10.0, 0, "%"); },       969,  "97 %" },
        { "formatWithUnit 0",    [] (int v) { return formatWithUnit (v / 10.0, 0, "%"); },       -4,   "0 %" },         // an integer, never "-0"
    };

    // Each failure message names the function label and the input value, since several rows share
    // one function.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), juce::String (c.expected)) << c.function << " (" << c.value << ")";
}

// Comparing whole StringArrays also checks count and order, so an added, missing or reordered name
// fails.
TEST (ValueTexts, TypeNamesFollowTheGm2Tables)
{
    EXPECT_EQ (reverbTypeNames(), juce::StringArray ({ "Small Room", "Medium Room", "Large Room", "Medium Hall", "Large Hall", "Plate" }));
    EXPECT_EQ (chorusTypeNames(), juce::StringArray ({ "Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4", "FB Chorus", "Flanger" }));
}
