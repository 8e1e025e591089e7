#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

//==============================================================================
// A value typed over a control is matched against the control's own display
// texts first and then read as a number, so it can be typed in any form the
// control shows: "L 12", "+3 dB", "1,5 s", or the exact name a knob shows.

/** [message] The number in a typed text: white space at the ends ignored, a
    comma read as a decimal point, a leading "L" (either case) negating and a
    leading "R" ignored, and only the leading run of sign, point and digit
    characters read. Nothing when that run has no digit. */
std::optional<double> parseTypedValue (const juce::String& text);

/** [any] A typed number clamped to lowest..highest (an infinity gives the
    nearer end); nothing for NaN. Every typed entry clamps through this
    before a number meets an int. */
std::optional<double> clampTypedValue (double typed, double lowest, double highest);

/** [any] A typed number as an int in minimum..maximum: clamped first, then
    rounded to nearest (halves to even), so a number beyond the int range or
    an infinity gives the nearer end instead of whatever a conversion out of
    range happens to give. Nothing for NaN. */
std::optional<int> typedValueToInt (double typed, int minimum, int maximum);

/** [message] The value in minimum..maximum whose display text (formatter)
    is the typed text, ignoring case and white space at the ends; else the
    value whose displayed number lies nearest to the typed number (the lower
    one on a tie), a typed number beyond the int range counting as the int
    range's nearer end. Nothing when neither exists or minimum > maximum.
    Calls the formatter once per value from minimum upwards until an exact
    match. */
std::optional<int> findValueForText (const juce::String& text, int minimum, int maximum,
                                     const std::function<juce::String (int)>& formatter);
