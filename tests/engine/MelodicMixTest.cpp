#include "engine/MelodicMix.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

// The one-sweep mix must leave every output and bus as an add per output
// channel and a multiply-add per bus leave them, to the bit: with either send
// off, lengths around the four-sample steps, signals out of step with the
// registers, and zeros of both signs, tiny and large values among the samples.
TEST (MelodicMix, MatchesAddsAndMultiplyAddsBitForBit)
{
    struct Case { int numSamples; int offset; bool reverb; bool chorus; };
    const Case cases[] = {
        { 512, 0, true,  true  }, { 512, 1, true,  false }, { 511, 3, false, true  }, { 300, 2, false, false },
        { 7,   0, true,  true  }, { 4,   1, true,  true  }, { 3,   0, true,  false }, { 1,   2, false, true  },
        { 0,   0, true,  true  },
    };

    std::mt19937 random (5);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    const float specials[] = { 0.0f, -0.0f, 1.0e-38f, -3.0e-41f, 1.0e30f, std::numeric_limits<float>::denorm_min() };

    auto signal = [&] (size_t length)
    {
        std::vector<float> samples (length);

        for (size_t i = 0; i < length; ++i)
            samples[i] = i % 5 == 0 ? specials[(i / 5) % std::size (specials)] : level (random);

        return samples;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numSamples << " samples at +" << c.offset << ", reverb " << c.reverb << ", chorus " << c.chorus);
        const auto length = (size_t) (c.numSamples + 4);
        const auto left = signal (length), right = signal (length);

        // Output pair, reverb pair, chorus pair, with earlier parts' sums in them.
        std::vector<std::vector<float>> ours, plain;

        for (int k = 0; k < 6; ++k)
            ours.push_back (signal (length));

        plain = ours;
        const float reverbGain = 40.0f / 127.0f, chorusGain = 127.0f / 127.0f;
        const auto at = (size_t) c.offset;

        auto send = [&] (std::vector<std::vector<float>>& buffers, int first, bool on, float gain)
        {
            return on ? MelodicMix::Send { buffers[(size_t) first].data() + at, buffers[(size_t) first + 1].data() + at, gain }
                      : MelodicMix::Send {};
        };

        MelodicMix::add (left.data() + at, right.data() + at, ours[0].data() + at, ours[1].data() + at,
                         send (ours, 2, c.reverb, reverbGain), send (ours, 4, c.chorus, chorusGain), c.numSamples);

        using Ops = juce::FloatVectorOperations;
        Ops::add (plain[0].data() + at, left.data() + at, c.numSamples);
        Ops::add (plain[1].data() + at, right.data() + at, c.numSamples);

        if (c.reverb)
        {
            Ops::addWithMultiply (plain[2].data() + at, left.data() + at, reverbGain, c.numSamples);
            Ops::addWithMultiply (plain[3].data() + at, right.data() + at, reverbGain, c.numSamples);
        }

        if (c.chorus)
        {
            Ops::addWithMultiply (plain[4].data() + at, left.data() + at, chorusGain, c.numSamples);
            Ops::addWithMultiply (plain[5].data() + at, right.data() + at, chorusGain, c.numSamples);
        }

        for (size_t k = 0; k < ours.size(); ++k)
            EXPECT_EQ (std::memcmp (ours[k].data(), plain[k].data(), length * sizeof (float)), 0) << "buffer " << k;
    }
}
