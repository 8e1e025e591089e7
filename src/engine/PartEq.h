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
    pure cost. Each side of each part is a lane, and the lanes of all parts
    run together, four to an SSE register and two registers at a time, all
    three bands in one loop. The arithmetic per lane and sample, and the
    flushing of tiny state values at the end of each pass, are
    juce::IIRFilter's, so the output is the same to the bit as long as the
    compiler fuses no multiply-add (the build targets plain x86-64, which
    has none).
*/
class PartEq
{
public:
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

    static constexpr int numBands = 3;

    /** One side of one part, filtered in place through the part's bands. */
    struct Lane
    {
        float* samples = nullptr;
        const Band* bands = nullptr;    // numBands of them
        State* states = nullptr;        // numBands of them
    };

    /** [audio] Brings the part's filters up to its settings and adds a lane
        for each side this pass must filter: none when the equaliser is off or
        flat, and none for a silent side whose filters are at rest (it would
        come out silent and leave them at rest). Returns the lanes added, at
        most two. */
    int prepare (const PartState& part, double sampleRate, float* left, float* right,
                 int numSamples, Lane* lanes) noexcept;

    /** [audio] Filters the lanes over one pass; each lane's samples are a
        buffer of its own. Never allocates. */
    static void filterLanes (const Lane* lanes, int numLanes, int numSamples) noexcept;

    /** [lock] Forgets the filters; they are reset and rebuilt when next used. */
    void deactivate() noexcept      { active = false; }

    bool isActive() const noexcept  { return active; }

    /** The settings as part word 2 packs them: on, bass, mid, treble. */
    static uint64_t keyOf (const PartState& part) noexcept;

private:
    // Low shelf, peak, high shelf; the state per side.
    std::array<Band, numBands> bands;
    std::array<std::array<State, numBands>, 2> states;
    uint64_t key = 0;
    bool active = false;

    static bool isResting (const std::array<State, numBands>& side) noexcept;

    template <int numRegisters>
    static void filterGroup (const Lane* lanes, int numLanes, int numSamples) noexcept;
};
