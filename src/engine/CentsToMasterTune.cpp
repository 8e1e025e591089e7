#include "SoundEngine.h"

// On its own, so that code converting imported settings links it without the
// rest of the engine.
int SoundEngine::centsToMasterTune (double cents) noexcept
{
    const auto tenths = 4400.0 * std::pow (2.0, cents / 1200.0);

    if (std::isnan (tenths))
        return 4400;

    // Clamped before rounding: a huge tuning would not fit the rounded integer.
    return (int) std::lround (juce::jlimit (4153.0, 4662.0, tenths));
}
