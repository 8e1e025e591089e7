#pragma once

#include <xmmintrin.h>

//==============================================================================
/** How a melodic part's equalised pair reaches its output and its output's
    send buses. */
struct MelodicMix
{
    /** One send: the bus pair it feeds, null while the send is off, and its gain. */
    struct Send
    {
        float* left = nullptr;
        float* right = nullptr;
        float gain = 0.0f;
    };

    /** [audio] Adds the pair into the output and, times each send's gain,
        into the send buses: the very sums that an add per output channel and
        a multiply-add per bus give (out + in, bus + gain x in, element by
        element), in one sweep that reads the part's signal once. */
    static void add (const float* left, const float* right, float* outLeft, float* outRight,
                     const Send& reverb, const Send& chorus, int numSamples) noexcept
    {
        const auto withReverb = reverb.left != nullptr;
        const auto withChorus = chorus.left != nullptr;

        if (withReverb && withChorus)   run<true,  true>  (left, right, outLeft, outRight, reverb, chorus, numSamples);
        else if (withReverb)            run<true,  false> (left, right, outLeft, outRight, reverb, chorus, numSamples);
        else if (withChorus)            run<false, true>  (left, right, outLeft, outRight, reverb, chorus, numSamples);
        else                            run<false, false> (left, right, outLeft, outRight, reverb, chorus, numSamples);
    }

private:
    template <bool withReverb, bool withChorus>
    static void run (const float* left, const float* right, float* outLeft, float* outRight,
                     const Send& reverb, const Send& chorus, int numSamples) noexcept
    {
        const auto reverbGain = _mm_set1_ps (reverb.gain);
        const auto chorusGain = _mm_set1_ps (chorus.gain);

        auto addTo = [] (float* dest, __m128 value) noexcept
        {
            _mm_storeu_ps (dest, _mm_add_ps (_mm_loadu_ps (dest), value));
        };

        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            const auto l = _mm_loadu_ps (left + i);
            const auto r = _mm_loadu_ps (right + i);
            addTo (outLeft + i, l);
            addTo (outRight + i, r);

            if constexpr (withReverb)
            {
                addTo (reverb.left + i,  _mm_mul_ps (reverbGain, l));
                addTo (reverb.right + i, _mm_mul_ps (reverbGain, r));
            }

            if constexpr (withChorus)
            {
                addTo (chorus.left + i,  _mm_mul_ps (chorusGain, l));
                addTo (chorus.right + i, _mm_mul_ps (chorusGain, r));
            }
        }

        for (; i < numSamples; ++i)
        {
            outLeft[i]  += left[i];
            outRight[i] += right[i];

            if constexpr (withReverb)
            {
                reverb.left[i]  += left[i]  * reverb.gain;
                reverb.right[i] += right[i] * reverb.gain;
            }

            if constexpr (withChorus)
            {
                chorus.left[i]  += left[i]  * chorus.gain;
                chorus.right[i] += right[i] * chorus.gain;
            }
        }
    }
};
