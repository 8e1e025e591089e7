#pragma once

#include <array>

//==============================================================================
/** Doubles the sample rate of one mono signal.

    FluidSynth runs at 96 kHz at most, so at host rates above that the engine
    renders at half the host rate, or at a quarter above 192 kHz, and sends
    every channel through one of these, or two in a row, before the
    equalisers and effects.

    The filter is a 63-tap linear-phase half-band FIR (Kaiser-windowed sinc,
    beta 9.5) split into its two phases. Half-band means every other tap of
    the full filter is zero and the centre tap is 1, so each odd output sample
    is an input sample, delayed; each even output sample comes from the
    32-tap symmetric interpolating phase, whose taps are scaled to sum to 1
    so that both phases pass DC at exactly unit gain.

    Relative to the input rate fs:
    - passband flat within +-0.001 dB up to 0.4 fs (38.4 kHz at 96 kHz);
    - images, which land between 0.6 fs and fs, are at least 90 dB down;
    - the delay is latencySamples output samples at every frequency.

    Cost per input sample: 16 multiplies and 32 additions.
*/
class Upsampler2x
{
public:
    /** Output samples by which the signal comes out late (15.5 input
        samples): the centre of the filter. */
    static constexpr int latencySamples = 31;

    /** Taps of the interpolating phase: input samples behind each even
        output sample. */
    static constexpr int phaseTaps = 32;

    /** [any] An upsampler whose history is silence. */
    Upsampler2x() noexcept = default;

    /** [audio] Forgets the signal so far, as if only silence had come in. */
    void reset() noexcept;

    /** [audio] Writes 2 x numInput samples to output. The filter history
        carries over from call to call, so a signal cut into calls of any
        sizes comes out bit for bit as it would from one call. input and
        output must not overlap. Never allocates. */
    void process (const float* input, int numInput, float* output) noexcept;

private:
    static constexpr int historyLength = phaseTaps - 1;     // earlier input samples an output still needs
    static constexpr int chunkLength = 64;                  // input samples filtered per inner run

    // The last historyLength input samples, oldest first, then room for the
    // chunk being filtered, so every tap reads one contiguous run.
    std::array<float, historyLength + chunkLength> window {};
};
