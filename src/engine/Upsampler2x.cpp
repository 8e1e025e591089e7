#include "engine/Upsampler2x.h"

#include <algorithm>
#include <numbers>

namespace
{
    // With 63 taps this puts the whole transition band between 0.4 and 0.6 of
    // the input rate with about 94 dB of rejection; a larger beta widens the
    // transition past 0.6 and the rejection at its edge falls off quickly.
    constexpr double kaiserBeta = 9.5;

    constexpr int foldedTaps = Upsampler2x::phaseTaps / 2;

    // Modified Bessel function of the first kind, order 0, from its series.
    constexpr double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; term > 1.0e-17 * sum; ++k)
        {
            const double half = x / (2.0 * k);
            term *= half * half;
            sum += term;
        }

        return sum;
    }

    // std::sqrt is not constexpr; Newton's iteration from above falls
    // monotonically, so it stops as soon as it no longer falls.
    constexpr double squareRoot (double x)
    {
        if (x <= 0.0)
            return 0.0;

        for (double r = std::max (x, 1.0);;)
        {
            const double next = 0.5 * (r + x / r);

            if (next >= r)
                return r;

            r = next;
        }
    }

    // The interpolating phase, folded: tap i weighs the pair of input samples
    // i and phaseTaps - 1 - i samples back, which sit k = latencySamples - 2i
    // output samples either side of the centre. At odd k the half-band sinc
    // sin (pi k / 2) / (pi k) is +-1 / (pi k).
    constexpr std::array<float, foldedTaps> makeFoldedTaps()
    {
        std::array<double, foldedTaps> taps {};
        double sum = 0.0;

        for (int i = 0; i < foldedTaps; ++i)
        {
            const int k = Upsampler2x::latencySamples - 2 * i;
            const double sinc = ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (std::numbers::pi * k);
            const double r = (double) k / Upsampler2x::latencySamples;
            const double window = besselI0 (kaiserBeta * squareRoot (1.0 - r * r)) / besselI0 (kaiserBeta);

            taps[(size_t) i] = sinc * window;
            sum += 2.0 * taps[(size_t) i];
        }

        // Scaled in double so that the float taps still sum to 1 within
        // rounding: unit DC gain on the even outputs, as on the odd ones.
        std::array<float, foldedTaps> result {};

        for (size_t i = 0; i < result.size(); ++i)
            result[i] = (float) (taps[i] / sum);

        return result;
    }

    constexpr auto interpolatingTaps = makeFoldedTaps();

    static_assert (Upsampler2x::latencySamples == Upsampler2x::phaseTaps - 1);
    static_assert (interpolatingTaps.back() > 0.63f && interpolatingTaps.back() < 0.64f);
}

//==============================================================================
void Upsampler2x::reset() noexcept
{
    window.fill (0.0f);
}

void Upsampler2x::process (const float* input, int numInput, float* output) noexcept
{
    // Input sample m of a chunk sits at window[historyLength + m]. Each even
    // output adds the same products in the same order whatever the chunk
    // boundaries, which is what keeps split calls bit-identical.
    while (numInput > 0)
    {
        const int n = std::min (numInput, chunkLength);
        std::copy_n (input, n, window.data() + historyLength);

        std::array<float, chunkLength> interpolated {};

        for (int i = 0; i < foldedTaps; ++i)
        {
            const float tap = interpolatingTaps[(size_t) i];
            const float* newer = window.data() + historyLength - i;
            const float* older = window.data() + i;

            for (int m = 0; m < n; ++m)
                interpolated[(size_t) m] += tap * (newer[m] + older[m]);
        }

        // The centre tap: the input sample half the filter back, unscaled.
        const float* delayed = window.data() + historyLength - (phaseTaps / 2 - 1);

        for (int m = 0; m < n; ++m)
        {
            output[2 * m]     = interpolated[(size_t) m];
            output[2 * m + 1] = delayed[m];
        }

        std::copy (window.begin() + n, window.begin() + n + historyLength, window.begin());

        input += n;
        output += 2 * n;
        numInput -= n;
    }
}
