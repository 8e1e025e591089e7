#pragma once

//==============================================================================
/** The chorus and reverb of one stereo output. */
struct EffectUnit
{
    double sampleRate = 0.0;
};
