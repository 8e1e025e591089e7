/*
 * Compares version texts by reducing each to three numbers and comparing the arrays.
 */
#include "VersionNumber.h"

std::array<int, 3> parseVersion (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ".", {});    // empty pieces are kept: "1..3" is 1.0.3

    std::array<int, 3> numbers {};

    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        numbers[(size_t) i] = pieces[i].getIntValue();

    return numbers;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& installed)
{
    // std::array compares element by element from the first, so "1.10" is newer than "1.9" (10 >
    // 9).
    return parseVersion (candidate) > parseVersion (installed);
}
