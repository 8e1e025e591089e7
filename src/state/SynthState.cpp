#include "SynthState.h"

namespace
{
    constexpr int gm2DrumPartIndex = 9;     // part 10

    // Attribute text from a saved state: leading white space, an optional
    // sign, then digits up to the first other character, as atoi reads it.
    // juce::String::getIntValue agrees except that it stops at a '+', so the
    // sign is stepped over here first. Saturates rather than wrapping, since
    // the caller only clamps.
    int leadingIntOf (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = (*p == '-');

        if (*p == '-' || *p == '+')
            ++p;

        constexpr long long cap = 1'000'000'000;
        long long magnitude = 0;

        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            magnitude = std::min (magnitude * 10 + (c - '0'), cap);

        return static_cast<int> (negative ? -magnitude : magnitude);
    }
}

std::array<PartState, SynthState::numParts> makeGm2DefaultParts() noexcept
{
    std::array<PartState, SynthState::numParts> parts {};

    auto& drumPart = parts[gm2DrumPartIndex];
    drumPart.drum = true;
    drumPart.bankMsb = 120;
    drumPart.resetDrumNotes();

    return parts;
}

int readInt7 (const juce::ValueTree& tree, const juce::Identifier& name, int current)
{
    const auto value = tree.getProperty (name, current);
    const int number = value.isString() ? leadingIntOf (value.toString())
                                        : static_cast<int> (value);
    return juce::jlimit (0, 127, number);
}
