/*
 * Turns 0..127 setting values into display texts with their units, through formatWithUnit and
 * signedText. It also collects the GM2 reverb and chorus type names from their tables.
 */
#include "ValueTexts.h"

#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"

#include <cmath>

juce::String formatWithUnit (double value, int decimals, const char* unit)
{
    // With no decimals the value is rounded to an integer, so 96.9 shows as "97".
    const auto number = decimals != 0 ? juce::String (value, decimals)
                                      : juce::String (juce::roundToInt (value));
    return number + " " + unit;
}

juce::String signedText (int n)
{
    // Only positive numbers need an explicit sign; negatives already carry "-", and zero shows as
    // "0".
    return n > 0 ? "+" + juce::String (n) : juce::String (n);
}

// Per-step factors of the effect units; deliberately not 1/127, so that the
// percentages match the units' gains.
juce::String reverbTimeText (int v)      { return formatWithUnit (std::exp ((v - 40) * 0.025), 1, "s"); }
juce::String chorusRateText (int v)      { return formatWithUnit (v * 0.122, 2, "Hz"); }
juce::String chorusDepthText (int v)     { return formatWithUnit ((v + 1) / 3.2, 1, "ms"); }
// A value of 127 gives 96.9, which shows as "97 %".
juce::String chorusFeedbackText (int v)  { return formatWithUnit (v * 0.00763 * 100, 0, "%"); }
juce::String chorusSendText (int v)      { return formatWithUnit (v * 0.00787 * 100, 0, "%"); }
juce::String masterTuneText (int v)      { return formatWithUnit (v / 10.0, 1, "Hz"); }
// 52 gives "-12 dB", and 64 gives "0 dB".
juce::String eqBandText (int v)          { return signedText (v - 64) + " dB"; }

juce::StringArray reverbTypeNames()
{
    juce::StringArray names;

    for (const auto& type : gm2ReverbTypes)
        names.add (type.name);

    return names;
}

juce::StringArray chorusTypeNames()
{
    juce::StringArray names;

    for (const auto& type : gm2ChorusTypes)
        names.add (type.name);

    return names;
}
