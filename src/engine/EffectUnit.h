#pragma once

#include "engine/CombReverb.h"
#include "state/EffectSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

//==============================================================================
/** The chorus and reverb of one stereo output: a GM2-style chorus (or flanger)
    on two modulated delay lines, then juce::Reverb's reverb (CombReverb: the
    same output, faster) behind a pre-delay.

    Each output owns one, so the parts routed to one output never reach another
    output's effects. The unit reads the sends of a pass from the output's bus
    and adds only its wet signal to the output's channels: the dry signal is
    already there.

    Silence costs next to nothing: while an effect's input is silent and all
    it holds is zeros, a pass only moves its positions and its LFO on, which
    is exactly what running it would do to them, and adds nothing (running it
    would add zeros). The chorus lines fall to zeros on their own. The reverb
    does not: juce::Reverb's rounding leaves a residue circling between -150
    and -118 dB for ever, so once its input has been silent and its output
    below -108 dB for a tenth of a second, the unit clears it.
*/
struct EffectUnit
{
    static constexpr int busChannels = 4;   // reverb in L/R, chorus in L/R

    /** Frames the reverb takes at a time; a longer call runs in pieces. */
    static constexpr int chunkFrames = 512;

    EffectSettings settings;
    double sampleRate = 48000.0;
    CombReverb reverb;
    std::vector<float> preDelay;                    // ring of the reverb's mono input, 50 ms + 1
    int preDelayWrite = 0;
    int preDelaySamples = 0;                        // below preDelay.size()
    std::array<std::vector<float>, 2> chorusLines;  // left, right; 50 ms + 2 each
    int chorusWrite = 0;                            // shared by both lines
    double lfoPhase = 0.0;                          // in cycles, 0 <= phase < 1
    double lfoSin = 0.0, lfoCos = 1.0;              // of the phase, carried from sample to sample by rotation

    // What the lines and the reverb hold, so that silence can pass them by.
    int chorusQuietFrames = 0;      // since a chorus line last took a value other than zero
    int preDelayQuietFrames = 0;    // since the pre-delay last took a sound
    bool reverbAtRest = true;       // the reverb holds nothing but zeros
    int reverbQuietFrames = 0;      // of silent input and an output below the tail floor
    int tailEndFrames = 4800;       // a tenth of a second

    /** Below this (-108 dB) a reverb tail that gets no input is over: the
        residue circles below it, at -118 dB at most. */
    static constexpr float tailFloor = 1.0f / (1 << 18);

    // The bus is read-only, so the reverb's input (sends, chorus send, then
    // pre-delayed) is gathered here; the reverb leaves its wet output in it.
    std::array<std::array<float, chunkFrames>, 2> reverbBuffer {};

    /** Where one sample of the chorus reads its two lines: the sample
        before the tap, the one after it (wrapped) and the fraction between. */
    struct ChorusTap
    {
        int left, leftNext, right, rightNext;
        float leftFraction, rightFraction;
    };

    std::array<ChorusTap, chunkFrames> chorusTaps {};   // of the pass being run

    /** [lock] Sizes the delay lines for a rate and clears them and the reverb.
        Allocates; the LFO keeps its phase. */
    void prepare (double newSampleRate);

    /** [lock] Forgets the sound it holds: the reverb, its pre-delay and the
        chorus lines start from silence. Never allocates. */
    void clear() noexcept;

    /** [audio] Takes the settings read at the start of a block. Switching an
        effect on clears what it held from before it was switched off; only a
        change of reverb type or time touches the reverb's parameters. */
    void update (const EffectSettings& newSettings) noexcept;

    /** [audio] Sets the reverb's room, damping and pre-delay from the reverb
        type and time. */
    void updateReverb() noexcept;

    /** [audio] Runs one pass: reads the output's send bus (reverb in L/R,
        chorus in L/R), adds the wet signal into the output's channels.
        Never allocates. */
    void process (const float* const* bus, float* left, float* right, int numSamples) noexcept;

private:
    void resetLfoRotation() noexcept;
    void clearReverb() noexcept;
    void clearChorus() noexcept;
    void skipChorus (int numSamples) noexcept;
    void processChunk (const float* const* bus, float* left, float* right, int numSamples) noexcept;
    template <bool withSend>
    void runChorus (const float* inLeft, const float* inRight, float* left, float* right,
                    float* sendLeft, float* sendRight, int numSamples) noexcept;
    void runReverb (float* left, float* right, int numSamples) noexcept;
};
