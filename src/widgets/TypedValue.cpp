#include "TypedValue.h"

#include <cmath>
#include <limits>

std::optional<double> parseTypedValue (const juce::String& text)
{
    auto t = text.trim().replaceCharacter (',', '.');

    // A pan position's side letter: left is negative.
    bool left = false;

    if (t.startsWithIgnoreCase ("L") || t.startsWithIgnoreCase ("R"))
    {
        left = t.startsWithIgnoreCase ("L");
        t = t.substring (1).trimStart();
    }

    const auto number = t.initialSectionContainingOnly ("+-.0123456789");

    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = number.getDoubleValue();
    return left ? -value : value;
}

std::optional<double> clampTypedValue (double typed, double lowest, double highest)
{
    if (std::isnan (typed) || lowest > highest)
        return std::nullopt;

    return juce::jlimit (lowest, highest, typed);
}

std::optional<int> typedValueToInt (double typed, int minimum, int maximum)
{
    // roundToInt is undefined beyond the int range: clamp before rounding.
    if (const auto clamped = clampTypedValue (typed, (double) minimum, (double) maximum))
        return juce::roundToInt (*clamped);

    return std::nullopt;
}

std::optional<int> findValueForText (const juce::String& text, int minimum, int maximum,
                                     const std::function<juce::String (int)>& formatter)
{
    if (minimum > maximum || formatter == nullptr)
        return std::nullopt;

    // Beyond the int range every distance to a displayed number would be the
    // same double (or infinite), and the lowest value would win whichever end
    // was typed.
    auto typed = parseTypedValue (text);

    if (typed.has_value())
        typed = clampTypedValue (*typed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    const auto wanted = text.trim();

    std::optional<int> nearest;
    double nearestDistance = 0.0;

    // A 64-bit counter, so a range that ends at the largest int still ends.
    for (juce::int64 v = minimum; v <= maximum; ++v)
    {
        const auto shown = formatter ((int) v);

        if (shown.trim().equalsIgnoreCase (wanted))
            return (int) v;

        if (! typed.has_value())
            continue;

        if (const auto number = parseTypedValue (shown))
        {
            const auto distance = std::abs (*number - *typed);

            if (! nearest.has_value() || distance < nearestDistance)
            {
                nearest = (int) v;
                nearestDistance = distance;
            }
        }
    }

    return nearest;
}
