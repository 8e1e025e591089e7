#include "PartEq.h"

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
        for (auto& filter : filters)
            filter.reset();

    const auto newKey = keyOf (part);

    if (! active || newKey != key)
    {
        auto gain = [] (int value) { return juce::Decibels::decibelsToGain ((double) (value - 64)); };

        const auto low  = juce::IIRCoefficients::makeLowShelf   (sampleRate, 400.0,  0.707, gain (part.eqBass));
        const auto mid  = juce::IIRCoefficients::makePeakFilter (sampleRate, 1000.0, 0.8,   gain (part.eqMid));
        const auto high = juce::IIRCoefficients::makeHighShelf  (sampleRate, 4000.0, 0.707, gain (part.eqTreble));

        filters[0].setCoefficients (low);
        filters[1].setCoefficients (low);
        filters[2].setCoefficients (mid);
        filters[3].setCoefficients (mid);
        filters[4].setCoefficients (high);
        filters[5].setCoefficients (high);
        key = newKey;
    }

    active = true;

    for (size_t band = 0; band < 3; ++band)
    {
        filters[2 * band].processSamples (left, numSamples);
        filters[2 * band + 1].processSamples (right, numSamples);
    }
}
