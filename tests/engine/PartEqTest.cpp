#include "engine/PartEq.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    // Each lane as juce::IIRFilter would run it: three filters in series,
    // every pass a call of its own.
    struct ReferenceLane
    {
        juce::IIRFilter filters[PartEq::numBands];

        void process (float* samples, int numSamples)
        {
            for (auto& f : filters)
                f.processSamples (samples, numSamples);
        }
    };

    juce::IIRCoefficients design (int band, double rate, double gainDb)
    {
        const auto gain = juce::Decibels::decibelsToGain (gainDb);

        switch (band)
        {
            case 0:  return juce::IIRCoefficients::makeLowShelf   (rate, 400.0,  0.707, gain);
            case 1:  return juce::IIRCoefficients::makePeakFilter (rate, 1000.0, 0.8,   gain);
            default: return juce::IIRCoefficients::makeHighShelf  (rate, 4000.0, 0.707, gain);
        }
    }
}

// The lanes run four to a register and in pairs of registers, in blocks of
// four samples with a remainder one by one: every count of lanes and every
// pass length must come out as the plain filter's, bit for bit, including
// the flushing of a dying tail's state at the end of each pass.
TEST (PartEq, LanesMatchJuceIirFilterBitForBit)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::uniform_int_distribution<int> gainDb (-12, 12);

    const int passLengths[] = { 1, 3, 4, 7, 64, 509, 512, 5, 512, 512, 2 };

    for (const int numLanes : { 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 32 })
    {
        SCOPED_TRACE (std::to_string (numLanes) + " lanes");

        std::vector<std::array<PartEq::Band, PartEq::numBands>> bands ((size_t) numLanes);
        std::vector<std::array<PartEq::State, PartEq::numBands>> states ((size_t) numLanes);
        std::vector<ReferenceLane> reference ((size_t) numLanes);

        for (size_t l = 0; l < (size_t) numLanes; ++l)
        {
            for (int b = 0; b < PartEq::numBands; ++b)
            {
                const auto coefficients = design (b, 48000.0, gainDb (random));
                const auto* c = coefficients.coefficients;
                bands[l][(size_t) b] = { c[0], c[1], c[2], c[3], c[4] };
                reference[l].filters[b].setCoefficients (coefficients);
            }
        }

        for (size_t pass = 0; pass < std::size (passLengths); ++pass)
        {
            const auto n = passLengths[pass];
            std::vector<std::vector<float>> ours ((size_t) numLanes), theirs;
            std::vector<PartEq::Lane> lanes;

            for (size_t l = 0; l < (size_t) numLanes; ++l)
            {
                // Noise, then silence from the middle of the run on, so that
                // the states decay through the flushing threshold.
                ours[l].resize ((size_t) n);

                for (auto& s : ours[l])
                    s = pass < 6 ? noise (random) : 0.0f;

                lanes.push_back ({ ours[l].data(), bands[l].data(), states[l].data() });
            }

            theirs = ours;
            PartEq::filterLanes (lanes.data(), numLanes, n);

            for (size_t l = 0; l < (size_t) numLanes; ++l)
            {
                reference[l].process (theirs[l].data(), n);
                ASSERT_EQ (ours[l], theirs[l]) << "lane " << l << ", pass " << pass;
            }
        }

        // Long enough for the tails to have been flushed to zero.
        for (int pass = 0; pass < 400; ++pass)
        {
            std::vector<float> silence ((size_t) numLanes * 512, 0.0f);
            std::vector<PartEq::Lane> lanes;

            for (size_t l = 0; l < (size_t) numLanes; ++l)
                lanes.push_back ({ silence.data() + l * 512, bands[l].data(), states[l].data() });

            PartEq::filterLanes (lanes.data(), numLanes, 512);
        }

        for (const auto& lane : states)
            for (const auto& s : lane)
                EXPECT_TRUE (s.v1 == 0.0f && s.v2 == 0.0f);
    }
}
