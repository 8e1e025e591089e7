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

/** What a block holds when it makes no sound: zeros of either sign, or only
    +0, every bit clear, as a cleared buffer holds. */
enum class Quietness { sound, zeros, clear };

/** [audio] Sound, zeros of either sign, or nothing but +0: a buffer that
    holds only +0 needs no clearing before something is added into it.
    Done early in a block with sound. */
inline Quietness quietnessOf (const float* samples, int numSamples) noexcept
{
    constexpr int chunk = 32;
    uint32_t all = 0;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto end = juce::jmin (numSamples, start + chunk);
        uint32_t bits = 0;

        for (int i = start; i < end; ++i)
        {
            uint32_t word;
            std::memcpy (&word, samples + i, sizeof (word));
            bits |= word;
        }

        if ((bits << 1) != 0)
            return Quietness::sound;

        all |= bits;
    }

    return all == 0 ? Quietness::clear : Quietness::zeros;
}
