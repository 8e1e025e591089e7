#include "PartEq.h"
#include "Silence.h"

uint64_t PartEq::keyOf (const PartState& part) noexcept
{
    return (uint64_t) (part.eqOn ? 1 : 0)
         | ((uint64_t) (part.eqBass   & 0x7f) << 1)
         | ((uint64_t) (part.eqMid    & 0x7f) << 8)
         | ((uint64_t) (part.eqTreble & 0x7f) << 15);
}

void PartEq::process (const PartState& part, double sampleRate, float* left, float* right, int numSamples) noexcept
{
    if (! part.eqOn || (part.eqBass == 64 && part.eqMid == 64 && part.eqTreble == 64))
    {
        active = false;
        return;
    }

    if (! active)
        for (auto& side : states)
            side.fill ({});

    const auto newKey = keyOf (part);

    if (! active || newKey != key)
    {
        auto gain = [] (int value) { return juce::Decibels::decibelsToGain ((double) (value - 64)); };

        const juce::IIRCoefficients designs[numBands] =
        {
            juce::IIRCoefficients::makeLowShelf   (sampleRate, 400.0,  0.707, gain (part.eqBass)),
            juce::IIRCoefficients::makePeakFilter (sampleRate, 1000.0, 0.8,   gain (part.eqMid)),
            juce::IIRCoefficients::makeHighShelf  (sampleRate, 4000.0, 0.707, gain (part.eqTreble)),
        };

        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            const auto* c = designs[b].coefficients;
            bands[b] = { c[0], c[1], c[2], c[3], c[4] };
        }

        key = newKey;
    }

    active = true;

    // A silent pass into filters at rest would come out silent and leave
    // them at rest.
    const bool leftLive  = ! isResting (states[0]) || ! isSilent (left, numSamples);
    const bool rightLive = ! isResting (states[1]) || ! isSilent (right, numSamples);

    if (leftLive && rightLive)
        filterBothSides (left, right, numSamples);
    else if (leftLive)
        filterSide (left, states[0], numSamples);
    else if (rightLive)
        filterSide (right, states[1], numSamples);
}

bool PartEq::isResting (const std::array<State, numBands>& side) const noexcept
{
    for (const auto& s : side)
        if (s.v1 != 0.0f || s.v2 != 0.0f)
            return false;

    return true;
}

void PartEq::filterBothSides (float* left, float* right, int numSamples) noexcept
{
    // The two sides are independent chains of the same arithmetic; run in one
    // loop, each waits less on its own previous sample.
    const auto b0 = bands[0], b1 = bands[1], b2 = bands[2];
    auto l0 = states[0][0], l1 = states[0][1], l2 = states[0][2];
    auto r0 = states[1][0], r1 = states[1][1], r2 = states[1][2];

    auto step = [] (const Band& c, State& s, float in) noexcept
    {
        const auto out = c.c0 * in + s.v1;
        s.v1 = c.c1 * in - c.c3 * out + s.v2;
        s.v2 = c.c2 * in - c.c4 * out;
        return out;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        left[i]  = step (b2, l2, step (b1, l1, step (b0, l0, left[i])));
        right[i] = step (b2, r2, step (b1, r1, step (b0, r0, right[i])));
    }

    for (auto* s : { &l0, &l1, &l2, &r0, &r1, &r2 })
    {
        JUCE_SNAP_TO_ZERO (s->v1);
        JUCE_SNAP_TO_ZERO (s->v2);
    }

    states[0] = { l0, l1, l2 };
    states[1] = { r0, r1, r2 };
}

void PartEq::filterSide (float* samples, std::array<State, numBands>& side, int numSamples) const noexcept
{
    const auto b0 = bands[0], b1 = bands[1], b2 = bands[2];
    auto s0 = side[0], s1 = side[1], s2 = side[2];

    // Each band sees exactly the samples it would see band by band.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto in0 = samples[i];
        const auto out0 = b0.c0 * in0 + s0.v1;
        s0.v1 = b0.c1 * in0 - b0.c3 * out0 + s0.v2;
        s0.v2 = b0.c2 * in0 - b0.c4 * out0;

        const auto out1 = b1.c0 * out0 + s1.v1;
        s1.v1 = b1.c1 * out0 - b1.c3 * out1 + s1.v2;
        s1.v2 = b1.c2 * out0 - b1.c4 * out1;

        const auto out2 = b2.c0 * out1 + s2.v1;
        s2.v1 = b2.c1 * out1 - b2.c3 * out2 + s2.v2;
        s2.v2 = b2.c2 * out1 - b2.c4 * out2;

        samples[i] = out2;
    }

    // Flushed as juce::IIRFilter flushes its state at the end of each call
    // (on the platforms where it does), which keeps denormals out of a tail.
    for (auto* s : { &s0, &s1, &s2 })
    {
        JUCE_SNAP_TO_ZERO (s->v1);
        JUCE_SNAP_TO_ZERO (s->v2);
    }

    side[0] = s0;
    side[1] = s1;
    side[2] = s2;
}
