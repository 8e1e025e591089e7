#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

//==============================================================================
/** [audio] True when every sample is zero, of either sign: such a block adds
    nothing to a mix and leaves a filter at rest where it was. Chunks keep the
    test cheap both ways: vectorised over a silent pass, and done early in a
    live one. */
inline bool isSilent (const float* samples, int numSamples) noexcept
{
    constexpr int chunk = 32;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto end = juce::jmin (numSamples, start + chunk);
        uint32_t bits = 0;

        for (int i = start; i < end; ++i)
        {
            uint32_t word;
            std::memcpy (&word, samples + i, sizeof (word));
            bits |= word << 1;      // the sign bit falls off
        }

        if (bits != 0)
            return false;
    }

    return true;
}
