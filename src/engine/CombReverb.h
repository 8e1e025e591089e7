#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

//==============================================================================
/** juce::Reverb's reverb, computed faster: the same eight parallel comb
    filters and four series all-passes per side, the same 10 ms parameter
    ramps, the same interface, and output and state identical to the bit.

    juce::Reverb works sample by sample: every comb and all-pass takes a
    modulo per sample to wrap its position. This one runs in stretches up to
    the next wrap, with no modulo and no branch inside:
    - the sixteen combs are lanes, four to an SSE register, read four samples
      at a time and turned so that each register holds one sample of four
      combs (their feedback loops only run across samples, never across
      combs). A comb is longer than four samples, so within a stretch every
      value read was written before it.
    - each all-pass is longer than any stretch up to its wrap, so a stretch
      reads only values written before it and runs four samples at a time;
      the all-passes of a side run one after the other over the whole pass.
    Every sample sees juce::Reverb's operations in juce::Reverb's order,
    the sum of the combs from comb 1 to comb 8 starting at zero and the
    rounding that keeps denormals out included, so the output is the same
    to the bit as long as the compiler fuses no multiply-add (the build
    targets plain x86-64, which has none).
*/
class CombReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    /** juce::Reverb's defaults: its default parameters at 44.1 kHz. */
    CombReverb();

    /** [any] The parameters last set. */
    const Parameters& getParameters() const noexcept    { return parameters; }

    /** [audio] New targets for the gains, damping and room size; they glide
        over 10 ms from where they are. Never allocates. */
    void setParameters (const Parameters& newParameters) noexcept;

    /** [lock] Sizes the delay lines for a rate (keeping a line's position
        where its size stays), clears them and takes the ramps to their
        targets. Allocates. */
    void setSampleRate (double sampleRate);

    /** [audio] Clears every line and filter; positions and ramps carry on. */
    void reset() noexcept;

    /** [audio] The reverb of two channels, written over them. Never
        allocates. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

    /** [audio] What processing numSamples of silence does to a reverb that
        holds nothing but zeros (after reset, and after silence into such a
        reverb): its positions move on and its ramps run, and it stays all
        zeros. Its output would be zeros too. */
    void skipSilence (int numSamples) noexcept;

    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

private:
    static constexpr int maxChunk = 512;

    struct Line
    {
        float* samples = nullptr;
        int size = 0;
        int position = 0;
    };

    Parameters parameters;
    float gain = 0.015f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    // Combs left 1-8 then right 1-8; all-passes left 1-4 then right 1-4.
    std::array<Line, 2 * numCombs> combs;
    std::array<Line, 2 * numAllPasses> allPasses;
    std::array<float, 2 * numCombs> combLast {};    // each comb's damping filter
    std::vector<float> storage;

    // Per-sample values of one chunk.
    alignas (16) std::array<float, maxChunk> input {}, dampings {}, feedbacks {}, sumLeft {}, sumRight {};

    void updateDamping() noexcept;
    void processChunk (float* left, float* right, int numSamples) noexcept;
    template <bool ramping> void runCombs (int numSamples) noexcept;
    static void runAllPass (Line& line, float* samples, int numSamples) noexcept;
};
