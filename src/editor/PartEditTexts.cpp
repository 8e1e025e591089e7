/*
 * Formats knob values as signed offsets from 64 or as left and right pan distances.
 */
#include "PartEditTexts.h"

juce::String offsetText (int value)
{
    const auto offset = value - 64;
    return offset > 0 ? "+" + juce::String (offset) : juce::String (offset);
}

juce::String panText (int value)
{
    if (value == 64)
        return "0";

    return (value < 64 ? "L" : "R") + juce::String (std::abs (value - 64));
}
