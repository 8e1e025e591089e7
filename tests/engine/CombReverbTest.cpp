#include "engine/CombReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
    /** The first sample whose bits differ, or -1. */
    int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
                return (int) i;

        return a.size() == b.size() ? -1 : (int) std::min (a.size(), b.size());
    }

    juce::Reverb::Parameters parametersOf (float room, float damping, float wet, float dry, float width, float freeze)
    {
        juce::Reverb::Parameters p;
        p.roomSize = room;
        p.damping = damping;
        p.wetLevel = wet;
        p.dryLevel = dry;
        p.width = width;
        p.freezeMode = freeze;
        return p;
    }

    /** Both reverbs side by side, fed the same signals in the same passes. */
    struct Pair
    {
        std::unique_ptr<juce::Reverb> theirs = std::make_unique<juce::Reverb>();
        std::unique_ptr<CombReverb> ours = std::make_unique<CombReverb>();
        std::vector<float> theirLeft, theirRight, ourLeft, ourRight;

        void apply (const std::function<void (juce::Reverb&)>& toTheirs, const std::function<void (CombReverb&)>& toOurs)
        {
            toTheirs (*theirs);
            toOurs (*ours);
        }

        /** Runs a stretch of two signals (silent where a generator is null)
            through both in passes of the given lengths, cycled. */
        void run (int length, const std::vector<int>& passes, const std::function<float (int)>& left,
                  const std::function<float (int)>& right)
        {
            std::vector<float> l ((size_t) length), r ((size_t) length);

            for (int i = 0; i < length; ++i)
            {
                l[(size_t) i] = left ? left (i) : 0.0f;
                r[(size_t) i] = right ? right (i) : 0.0f;
            }

            auto a = l, b = r;

            for (int pos = 0, n = 0; pos < length; ++n)
            {
                const auto h = std::min (passes[(size_t) n % passes.size()], length - pos);
                theirs->processStereo (l.data() + pos, r.data() + pos, h);
                ours->processStereo (a.data() + pos, b.data() + pos, h);
                pos += h;
            }

            theirLeft.insert (theirLeft.end(), l.begin(), l.end());
            theirRight.insert (theirRight.end(), r.begin(), r.end());
            ourLeft.insert (ourLeft.end(), a.begin(), a.end());
            ourRight.insert (ourRight.end(), b.begin(), b.end());
        }
    };
}

// Every rate, setting and way of cutting passes must give juce::Reverb's
// output to the bit: through the ramps after a change, a reset, a change of
// rate, a frozen tail, and a long silence in which the tail decays through
// the rounding that keeps it out of the denormals into its residue.
TEST (CombReverb, MatchesJuceReverbBitForBit)
{
    struct Case
    {
        const char* name;
        double rate;
        std::vector<int> passes;
        juce::Reverb::Parameters first, second;
    };

    const Case cases[] =
    {
        // name,                   rate,    passes,                              first: room, damp, wet, dry, width, freeze;  second
        { "engine's large hall",   48000.0, { 512 },                              parametersOf (0.675f, 0.35f, 0.25f, 0.0f, 1.0f, 0.0f), parametersOf (0.986f, 0.15f, 0.25f, 0.0f, 1.0f, 0.0f) },
        { "odd passes",            44100.0, { 1, 3, 4, 5, 7, 64, 511, 512, 513, 2000 }, parametersOf (0.3f, 0.8f, 0.5f, 0.4f, 0.5f, 0.0f), parametersOf (0.9f, 0.1f, 0.33f, 0.2f, 0.0f, 0.0f) },
        { "defaults, then frozen", 96000.0, { 300, 37 },                          juce::Reverb::Parameters(),                             parametersOf (0.5f, 0.5f, 0.3f, 0.1f, 0.7f, 1.0f) },
        { "low rate: short lines", 8000.0,  { 509, 2, 1024 },                     parametersOf (1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f),    parametersOf (0.0f, 1.0f, 0.1f, 0.0f, 0.3f, 0.0f) },
        { "high rate",             192000.0, { 4096, 17 },                        parametersOf (0.8f, 0.2f, 0.25f, 0.0f, 1.0f, 0.0f),   parametersOf (0.6f, 0.4f, 0.25f, 0.0f, 1.0f, 0.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 random (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        auto burst = [&] (int) { return noise (random); };
        auto impulse = [] (int i) { return i == 0 ? 1.0f : 0.0f; };
        const auto second = (int) c.rate;

        Pair pair;
        pair.apply ([&] (juce::Reverb& r) { r.setParameters (c.first); r.setSampleRate (c.rate); },
                    [&] (CombReverb& r)   { r.setParameters (c.first); r.setSampleRate (c.rate); });

        pair.run (second / 5, c.passes, burst, burst);          // both sides fed
        pair.run (second / 5, c.passes, burst, {});
        pair.apply ([&] (juce::Reverb& r) { r.setParameters (c.second); },
                    [&] (CombReverb& r)   { r.setParameters (c.second); });
        pair.run (second / 5, c.passes, {}, burst);             // through the ramps
        pair.run (6 * second, c.passes, {}, {});                // into the residue
        pair.apply ([] (juce::Reverb& r) { r.reset(); }, [] (CombReverb& r) { r.reset(); });
        pair.run (second / 10, c.passes, impulse, {});
        pair.apply ([&] (juce::Reverb& r) { r.setSampleRate (c.rate == 48000.0 ? 44100.0 : 48000.0); },
                    [&] (CombReverb& r)   { r.setSampleRate (c.rate == 48000.0 ? 44100.0 : 48000.0); });
        pair.run (second / 10, c.passes, burst, burst);

        EXPECT_EQ (firstDifference (pair.ourLeft, pair.theirLeft), -1);
        EXPECT_EQ (firstDifference (pair.ourRight, pair.theirRight), -1);
        EXPECT_EQ (pair.ours->getParameters().roomSize, pair.theirs->getParameters().roomSize);
    }
}

// A reverb that holds only zeros and hears silence stays all zeros; skipping
// the silence must leave it where processing it would, positions and ramps
// included, whatever comes next.
TEST (CombReverb, SkippingSilenceAtRestIsProcessingIt)
{
    struct Case { const char* name; int skipped; bool changeFirst; };
    const Case cases[] =
    {
        { "a few samples",                        5,      false },
        { "a long silence",                       100003, false },
        { "while the ramps glide",                211,    true  },
        { "longer than the ramps after a change", 4321,   true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        auto burst = [&] (int) { return noise (random); };

        Pair pair;
        pair.apply ([] (juce::Reverb& r) { r.setSampleRate (48000.0); }, [] (CombReverb& r) { r.setSampleRate (48000.0); });
        pair.run (3000, { 512 }, burst, burst);
        pair.apply ([] (juce::Reverb& r) { r.reset(); }, [] (CombReverb& r) { r.reset(); });

        if (c.changeFirst)
            pair.apply ([] (juce::Reverb& r) { r.setParameters (parametersOf (0.9f, 0.1f, 0.6f, 0.3f, 0.4f, 0.0f)); },
                        [] (CombReverb& r)   { r.setParameters (parametersOf (0.9f, 0.1f, 0.6f, 0.3f, 0.4f, 0.0f)); });

        std::vector<float> silence ((size_t) c.skipped, 0.0f), alsoSilence = silence;
        pair.theirs->processStereo (silence.data(), alsoSilence.data(), c.skipped);
        pair.ours->skipSilence (c.skipped);

        ASSERT_TRUE (std::all_of (silence.begin(), silence.end(), [] (float v) { return v == 0.0f; }));

        pair.run (20000, { 512, 77 }, burst, burst);
        EXPECT_EQ (firstDifference (pair.ourLeft, pair.theirLeft), -1);
        EXPECT_EQ (firstDifference (pair.ourRight, pair.theirRight), -1);
    }
}
