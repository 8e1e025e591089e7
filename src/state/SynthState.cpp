#include "SynthState.h"

namespace
{
    constexpr int gm2DrumPartIndex = 9;     // part 10
}

void setGm2DefaultPart (PartState& part, int index) noexcept
{
    part = PartState{};

    if (index == gm2DrumPartIndex)
    {
        part.drum = true;
        part.bankMsb = 120;
        part.resetDrumNotes();
    }
}

std::array<PartState, SynthState::numParts> makeGm2DefaultParts() noexcept
{
    std::array<PartState, SynthState::numParts> parts {};

    for (int i = 0; i < SynthState::numParts; ++i)
        setGm2DefaultPart (parts[(size_t) i], i);

    return parts;
}

int intFromVar (const juce::var& value) noexcept
{
    // Far beyond every range, numbers saturate, so that a long digit string,
    // a huge double or an int64 can neither wrap into a range nor overflow
    // the arithmetic that follows.
    constexpr int saturation = 1'000'000'000;

    if (value.isString())
    {
        // As atoi reads: white space, an optional sign, digits up to the
        // first other character, 0 when there are none. (juce::String's own
        // reading stops at a '+'.)
        const auto text = value.toString();
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = (*p == '-');

        if (*p == '-' || *p == '+')
            ++p;

        long long magnitude = 0;

        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            magnitude = std::min (magnitude * 10 + (c - '0'), (long long) saturation);

        return (int) (negative ? -magnitude : magnitude);
    }

    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        return std::isnan (d) ? 0 : (int) juce::jlimit ((double) -saturation, (double) saturation, d);
    }

    if (value.isInt64())
        return (int) juce::jlimit<juce::int64> (-saturation, saturation, static_cast<juce::int64> (value));

    return static_cast<int> (value);
}

int readInt7 (const juce::ValueTree& tree, const juce::Identifier& name, int current)
{
    return juce::jlimit (0, 127, intFromVar (tree.getProperty (name, current)));
}
