#include "TypedValue.h"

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

std::optional<int> findValueForText (const juce::String& text, int minimum, int maximum,
                                     const std::function<juce::String (int)>& formatter)
{
    if (minimum > maximum || formatter == nullptr)
        return std::nullopt;

    const auto typed = parseTypedValue (text);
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
