#include "engine/Upsampler2x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace
{
    constexpr double inputRate  = 96000.0;
    constexpr double outputRate = 2.0 * inputRate;
    constexpr int latency = Upsampler2x::latencySamples;

    // Output samples skipped before measuring: the filter spans 2 x latency + 1.
    constexpr int settleOutput = 64;
    // 9600 output samples hold whole cycles of every multiple of 20 Hz, so
    // tones and images fall on exact DFT bins and need no window.
    constexpr int measureOutput = 9600;

    std::vector<float> upsample (Upsampler2x& upsampler, const std::vector<float>& input, const std::vector<int>& callSizes)
    {
        std::vector<float> output (2 * input.size(), -99.0f);
        size_t done = 0;

        for (size_t call = 0; done < input.size(); ++call)
        {
            const auto n = std::min ((size_t) callSizes[call % callSizes.size()], input.size() - done);
            upsampler.process (input.data() + done, (int) n, output.data() + 2 * done);
            done += n;
        }

        return output;
    }

    std::vector<float> upsample (const std::vector<float>& input, const std::vector<int>& callSizes)
    {
        Upsampler2x upsampler;
        return upsample (upsampler, input, callSizes);
    }

    std::vector<float> sine (double freq, int length)
    {
        std::vector<float> s ((size_t) length);

        for (int k = 0; k < length; ++k)
            s[(size_t) k] = (float) std::sin (2.0 * std::numbers::pi * freq * k / inputRate);

        return s;
    }

    std::vector<float> noise (int length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> s ((size_t) length);

        for (auto& x : s)
            x = uniform (random);

        return s;
    }

    std::vector<float> impulseResponse (Upsampler2x& upsampler, int inputLength)
    {
        std::vector<float> impulse ((size_t) inputLength, 0.0f);
        impulse[0] = 1.0f;
        return upsample (upsampler, impulse, { inputLength });
    }

    // One DFT bin of the measured stretch of an output, phase referred to
    // output sample 0: a sine sin (w (n - d)) of amplitude a gives -j a e^(-j w d).
    std::complex<double> binAt (const std::vector<float>& output, double freq)
    {
        std::complex<double> sum;

        for (int n = settleOutput; n < settleOutput + measureOutput; ++n)
            sum += (double) output[(size_t) n] * std::polar (1.0, -2.0 * std::numbers::pi * freq * n / outputRate);

        return sum * (2.0 / measureOutput);
    }

    double meanSquare (const std::vector<float>& output)
    {
        double sum = 0.0;

        for (int n = settleOutput; n < settleOutput + measureOutput; ++n)
            sum += (double) output[(size_t) n] * output[(size_t) n];

        return sum / measureOutput;
    }

    double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

    bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                           [] (float x, float y) { return std::bit_cast<uint32_t> (x) == std::bit_cast<uint32_t> (y); });
    }
}

//==============================================================================
TEST (Upsampler2x, PassbandTonesComeOutAtTheirFrequencyGainAndDelayWithImagesRejected)
{
    // Up to 0.4 x the input rate; 10 kHz puts its image at 86 kHz, 38.4 kHz
    // puts it on the stopband edge at 57.6 kHz.
    const double tones[] = { 20.0, 1000.0, 10000.0, 20000.0, 30000.0, 38400.0 };

    for (const auto freq : tones)
    {
        SCOPED_TRACE (freq);
        const auto output = upsample (sine (freq, (settleOutput + measureOutput) / 2), { 256 });

        const auto tone = binAt (output, freq);
        const auto toneAmplitude = std::abs (tone);
        EXPECT_NEAR (decibels (toneAmplitude), 0.0, 0.001);

        const auto image = std::abs (binAt (output, inputRate - freq));
        EXPECT_LT (decibels (image / toneAmplitude), -90.0);

        // Whatever is not the tone itself: images, other frequencies, noise.
        const auto rest = meanSquare (output) - toneAmplitude * toneAmplitude / 2.0;
        EXPECT_LT (10.0 * std::log10 (std::max (rest, 1.0e-30) / (toneAmplitude * toneAmplitude / 2.0)), -90.0);

        // Input sample k belongs at output time 2k; the tone must arrive
        // exactly latencySamples later at every frequency.
        const auto omega = 2.0 * std::numbers::pi * freq / outputRate;
        const auto expected = std::polar (1.0, -std::numbers::pi / 2.0 - omega * latency);
        const auto delayError = -std::arg (tone / expected) / omega;
        EXPECT_NEAR (delayError, 0.0, 0.01);
    }
}

TEST (Upsampler2x, ConstantInputComesOutAtUnitGainOnBothPhases)
{
    const auto output = upsample (std::vector<float> (200, 1.0f), { 200 });

    for (size_t n = 2 * latency + 1; n < output.size(); ++n)
        ASSERT_NEAR (output[n], 1.0f, 2.0e-7f) << "output sample " << n;
}

TEST (Upsampler2x, ImpulseResponseIsCentredOnTheLatency)
{
    Upsampler2x upsampler;
    const auto h = impulseResponse (upsampler, 64);

    EXPECT_EQ (std::max_element (h.begin(), h.end()) - h.begin(), latency);
    EXPECT_EQ (h[latency], 1.0f);

    double sum = 0.0, moment = 0.0;

    for (size_t n = 0; n < h.size(); ++n)
    {
        sum += h[n];
        moment += (double) n * h[n];
    }

    EXPECT_NEAR (moment / sum, latency, 1.0e-4);   // group delay at DC
    EXPECT_NEAR (sum, 2.0, 1.0e-6);                // unit gain on each of the two phases

    // Linear phase: the same delay at every frequency.
    for (int k = 1; k <= latency; ++k)
        EXPECT_EQ (h[(size_t) (latency - k)], h[(size_t) (latency + k)]) << "k = " << k;

    // Half-band: the centre is the only nonzero odd-phase sample.
    for (int k = 2; k <= latency; k += 2)
        EXPECT_EQ (h[(size_t) (latency + k)], 0.0f) << "k = " << k;

    for (size_t n = 2 * latency + 1; n < h.size(); ++n)
        EXPECT_EQ (h[n], 0.0f) << "output sample " << n;
}

TEST (Upsampler2x, SplittingIntoCallsOfAnySizeChangesNoBit)
{
    const auto input = noise (3000, 1);
    const auto whole = upsample (input, { (int) input.size() });

    const std::vector<std::vector<int>> splits {
        { 1 },
        { 7 },
        { 256 },
        { 1, 7, 256 },
        { 0, 63, 64, 65, 2, 0, 129 },
        { 1000 },
    };

    for (const auto& sizes : splits)
    {
        SCOPED_TRACE (::testing::PrintToString (sizes));
        EXPECT_TRUE (bitIdentical (upsample (input, sizes), whole));
    }
}

TEST (Upsampler2x, ResetForgetsThePastSignal)
{
    Upsampler2x upsampler;
    const auto first = impulseResponse (upsampler, 40);

    const auto earlier = noise (100, 2);
    upsample (upsampler, earlier, { 100 });

    // Without the reset the noise's tail would still be in the next 31 samples.
    const auto unreset = [&] { auto copy = upsampler; return impulseResponse (copy, 40); }();
    EXPECT_FALSE (bitIdentical (unreset, first));

    upsampler.reset();
    EXPECT_TRUE (bitIdentical (impulseResponse (upsampler, 40), first));
}
