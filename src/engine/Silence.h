#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

//==============================================================================
namespace SilenceDetail
{
    /** The bits of a block's samples OR-ed together, a chunk at a time;
        stops early, with the bits so far, at the first chunk that sounds. */
    inline uint32_t orOfBits (const float* samples, int numSamples) noexcept
    {
        constexpr int chunk = 32;
        const auto zero = _mm_setzero_si128();
        auto all = zero;
        int start = 0;

        auto fold = [] (__m128i v) noexcept
        {
            alignas (16) uint32_t lanes[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), v);
            return lanes[0] | lanes[1] | lanes[2] | lanes[3];
        };

        for (; start + chunk <= numSamples; start += chunk)
        {
            auto bits = zero;

            for (int i = 0; i < chunk; i += 4)
                bits = _mm_or_si128 (bits, _mm_castps_si128 (_mm_loadu_ps (samples + start + i)));

            all = _mm_or_si128 (all, bits);

            // The sign bit shifted out, anything left sounds.
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_slli_epi32 (bits, 1), zero)) != 0xffff)
                return fold (all);
        }

        auto result = fold (all);

        for (int i = start; i < numSamples; ++i)
        {
            uint32_t word;
            std::memcpy (&word, samples + i, sizeof (word));
            result |= word;
        }

        return result;
    }
}

/** [audio] True when every sample is zero, of either sign: such a block adds
    nothing to a mix and leaves a filter at rest where it was. Chunks keep the
    test cheap both ways: vectorised over a silent pass, and done early in a
    live one. */
inline bool isSilent (const float* samples, int numSamples) noexcept
{
    return (SilenceDetail::orOfBits (samples, numSamples) << 1) == 0;
}

/** What a block holds when it makes no sound: zeros of either sign, or only
    +0, every bit clear, as a cleared buffer holds. */
enum class Quietness { sound, zeros, clear };

/** [audio] Sound, zeros of either sign, or nothing but +0: a buffer that
    holds only +0 needs no clearing before something is added into it.
    Done early in a block with sound. */
inline Quietness quietnessOf (const float* samples, int numSamples) noexcept
{
    const auto bits = SilenceDetail::orOfBits (samples, numSamples);
    return (bits << 1) != 0 ? Quietness::sound
         : bits != 0        ? Quietness::zeros
                            : Quietness::clear;
}
