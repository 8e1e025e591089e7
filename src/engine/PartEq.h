#pragma once

#include "state/PartState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

//==============================================================================
/** The three-band equaliser of one part: a 400 Hz low shelf, a 1 kHz peak and
    a 4 kHz high shelf in series on each side, with whole-decibel gains.

    Off or flat, it passes the signal untouched and forgets its state, so that
    switching it on again starts from cleared filters and fresh coefficients.
*/
class PartEq
{
public:
    /** [audio] Filters one pass of a part in place. Never allocates. */
    void process (const PartState& part, double sampleRate, float* left, float* right, int numSamples) noexcept;

    /** [lock] Forgets the filters; they are reset and rebuilt when next used. */
    void deactivate() noexcept      { active = false; }

    bool isActive() const noexcept  { return active; }

    /** The settings as part word 2 packs them: on, bass, mid, treble. */
    static uint64_t keyOf (const PartState& part) noexcept;

private:
    // Low shelf L/R, peak L/R, high shelf L/R.
    std::array<juce::IIRFilter, 6> filters;
    uint64_t key = 0;
    bool active = false;
};
