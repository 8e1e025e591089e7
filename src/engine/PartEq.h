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

    The bands keep plain coefficients and state rather than juce::IIRFilter
    objects: the audio thread is their only user, so the filter's lock is
    pure cost, and one loop runs all three bands of a side sample by sample.
    The arithmetic per sample, and the flushing of tiny state values at the
    end of each pass, are juce::IIRFilter's, so the output is the same to the
    bit.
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
    static constexpr int numBands = 3;

    /** One biquad in transposed direct form II: c0..c4 as
        juce::IIRCoefficients holds them (b0, b1, b2, a1, a2 over a0). */
    struct Band
    {
        float c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    };

    struct State
    {
        float v1 = 0, v2 = 0;
    };

    // Low shelf, peak, high shelf; the state per side.
    std::array<Band, numBands> bands;
    std::array<std::array<State, numBands>, 2> states;
    uint64_t key = 0;
    bool active = false;

    void filterSide (float* samples, std::array<State, numBands>& side, int numSamples) const noexcept;
    void filterBothSides (float* left, float* right, int numSamples) noexcept;
    bool isResting (const std::array<State, numBands>& side) const noexcept;
};
