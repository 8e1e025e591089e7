#include "SynthState.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{
    constexpr int gm2DrumPartIndex = 9;     // part 10

    // For a number that from_chars found beyond a double's range, too large
    // or too small: its decimal exponent, the place of its first significant
    // digit plus the written exponent, is far from 0 either way.
    bool isTooLarge (std::string_view number) noexcept
    {
        const auto e = std::min (number.find_first_of ("eE"), number.size());
        const auto mantissa = number.substr (0, e);
        const auto point = std::min (mantissa.find ('.'), mantissa.size());
        const auto first = mantissa.find_first_not_of ("0.");

        if (first == std::string_view::npos)
            return false;

        // Saturating, like the integer reader: a long digit run cannot wrap.
        constexpr long long saturation = 1'000'000'000;
        long long exponent = (long long) point - (long long) first - (first > point ? 0 : 1);
        long long written = 0;
        auto digits = e + 1 < number.size() ? number.substr (e + 1) : std::string_view();
        const bool negative = ! digits.empty() && digits.front() == '-';

        if (! digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix (1);

        for (auto c : digits)
            written = std::min (written * 10 + (c - '0'), saturation);

        exponent += negative ? -written : written;
        return exponent > 0;
    }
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

double doubleFromVar (const juce::var& value) noexcept
{
    if (! value.isString())
        return static_cast<double> (value);

    // juce::String's own reading multiplies its exponent up in an int, which
    // a long exponent overflows.
    const auto text = value.toString();
    const auto* start = text.getCharPointer().findEndOfWhitespace().getAddress();
    std::string_view rest (start);

    const bool negative = ! rest.empty() && rest.front() == '-';

    if (! rest.empty() && (rest.front() == '-' || rest.front() == '+'))
        rest.remove_prefix (1);

    // from_chars takes a minus itself: a second sign is no number.
    if (rest.empty() || rest.front() == '-' || rest.front() == '+')
        return 0.0;

    double result = 0.0;
    const auto [end, error] = std::from_chars (rest.data(), rest.data() + rest.size(), result);

    if (error == std::errc::result_out_of_range)
        result = isTooLarge ({ rest.data(), (size_t) (end - rest.data()) }) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc())
        result = 0.0;

    return negative ? -result : result;
}

juce::String doubleToText (double value)
{
    char text[64];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    juce::String result (text, (size_t) (end - text));

    if (result.containsOnly ("-0123456789"))
        result << ".0";

    return result;
}

int readInt7 (const juce::ValueTree& tree, const juce::Identifier& name, int current)
{
    return juce::jlimit (0, 127, intFromVar (tree.getProperty (name, current)));
}
