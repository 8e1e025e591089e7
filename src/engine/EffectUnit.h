#pragma once

#include "state/EffectSettings.h"

//==============================================================================
/** The chorus and reverb of one stereo output. */
struct EffectUnit
{
    static constexpr int busChannels = 4;   // reverb in L/R, chorus in L/R

    EffectSettings settings;
    double sampleRate = 48000.0;

    /** [lock] Sizes the delay lines for a rate and clears them. */
    void prepare (double newSampleRate)     { sampleRate = newSampleRate; }

    /** [audio] Runs one pass: reads the output's send bus, adds the wet
        signal into the output's channels. */
    void process (const float* const* /*bus*/, float* /*left*/, float* /*right*/, int /*numSamples*/) noexcept {}
};
