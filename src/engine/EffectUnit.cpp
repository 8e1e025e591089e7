#include "EffectUnit.h"
#include "Silence.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <xmmintrin.h>
#include <emmintrin.h>

namespace
{
    struct ReverbCharacter
    {
        int type;
        double preDelayMs;
        float damping;
    };

    // Types not listed (Large Hall among them) take the last row.
    constexpr std::array<ReverbCharacter, 6> reverbCharacters
    {{
        // type, pre-delay ms, damping
        {  0,   3.0,  0.55f },   // Small Room
        {  1,   5.0,  0.5f  },   // Medium Room
        {  2,   8.0,  0.45f },   // Large Room
        {  3,  15.0,  0.4f  },   // Medium Hall
        {  8,   1.0,  0.15f },   // Plate
        { -1,  20.0,  0.35f },   // Large Hall and any other
    }};

    const ReverbCharacter& characterOf (int type) noexcept
    {
        for (const auto& c : reverbCharacters)
            if (c.type == type)
                return c;

        return reverbCharacters.back();
    }

    constexpr int flangerType = 5;

    // Below this a value in a feedback line is inaudible; setting it to zero
    // lets a tail end in silence instead of creeping through the denormals.
    constexpr float silenceFloor = 1.0e-9f;

    int lengthFor (double rate, int extra)
    {
        return (int) std::ceil (rate * 50.0 / 1000.0) + extra;
    }

    constexpr double tailEndSeconds = 0.1;

    /** The chorus LFO: its phase in cycles and the sine and cosine of it,
        which turn by the same angle every sample, so that they follow by
        rotation rather than by two sines a sample (the right line runs a
        quarter cycle ahead, on the cosine). */
    struct Lfo
    {
        double phase, sin, cos;

        struct Turn { double cos, sin; };

        static Turn turnFor (double step) noexcept
        {
            constexpr auto twoPi = 2.0 * std::numbers::pi;
            return { std::cos (twoPi * step), std::sin (twoPi * step) };
        }

        void resync() noexcept
        {
            constexpr auto twoPi = 2.0 * std::numbers::pi;
            sin = std::sin (twoPi * phase);
            cos = std::cos (twoPi * phase);
        }

        void advance (Turn turn, double step) noexcept
        {
            const auto nextSin = sin * turn.cos + cos * turn.sin;
            cos = cos * turn.cos - sin * turn.sin;
            sin = nextSin;

            // Once a cycle the rotation starts again from the phase, so
            // rounding never builds up, at the same sample however the
            // passes are cut.
            if ((phase += step) >= 1.0)
            {
                phase -= 1.0;
                resync();
            }
        }
    };

    /** True when every sample is smaller than the floor (and none is NaN). */
    bool isBelow (const float* samples, int numSamples, float floor) noexcept
    {
        bool below = true;

        for (int i = 0; i < numSamples; ++i)
            below &= std::abs (samples[i]) < floor;

        return below;
    }

    int advanced (int position, int frames, int length) noexcept
    {
        return (int) (((long long) position + frames) % length);
    }
}

//==============================================================================
void EffectUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    preDelay.assign ((size_t) lengthFor (newSampleRate, 1), 0.0f);

    for (auto& line : chorusLines)
        line.assign ((size_t) lengthFor (newSampleRate, 2), 0.0f);

    // The rate goes to the reverb after its parameters: setting the rate
    // takes the parameters' ramps straight to their targets. The other way
    // round, the first start would glide for 10 ms from the reverb's own
    // defaults, a dry level among them, and leak the sends dry.
    updateReverb();
    reverb.setSampleRate (newSampleRate);
    clear();

    preDelayWrite = 0;
    chorusWrite = 0;
    resetLfoRotation();

    tailEndFrames = juce::jmax (1, (int) (newSampleRate * tailEndSeconds));
}

void EffectUnit::clear() noexcept
{
    clearReverb();
    clearChorus();
}

void EffectUnit::clearReverb() noexcept
{
    reverb.reset();
    std::fill (preDelay.begin(), preDelay.end(), 0.0f);
    preDelayQuietFrames = (int) preDelay.size();
    reverbAtRest = true;
    reverbQuietFrames = 0;
}

void EffectUnit::clearChorus() noexcept
{
    for (auto& line : chorusLines)
        std::fill (line.begin(), line.end(), 0.0f);

    chorusQuietFrames = (int) chorusLines[0].size();
}

void EffectUnit::resetLfoRotation() noexcept
{
    Lfo lfo { lfoPhase, 0.0, 0.0 };
    lfo.resync();
    lfoSin = lfo.sin;
    lfoCos = lfo.cos;
}

void EffectUnit::update (const EffectSettings& newSettings) noexcept
{
    if (newSettings == settings)
        return;

    const auto typeOrTime = newSettings.reverbType != settings.reverbType
                         || newSettings.reverbTime != settings.reverbTime;

    // An effect switched off keeps its state; switching it on starts clean,
    // so an old tail does not come back.
    if (newSettings.reverbOn && ! settings.reverbOn)
        clearReverb();

    if (newSettings.chorusOn && ! settings.chorusOn)
        clearChorus();

    settings = newSettings;

    if (typeOrTime)
        updateReverb();
}

void EffectUnit::updateReverb() noexcept
{
    const auto& character = characterOf (settings.reverbType);

    // Time 40 is a second; every 40 steps multiply it by e.
    const auto rt = std::exp ((settings.reverbTime - 40) * 0.025);
    const auto room = juce::jlimit (0.0, 1.0, (std::pow (10.0, -0.093 / rt) - 0.7) / 0.28);

    juce::Reverb::Parameters parameters;
    parameters.roomSize   = (float) room;
    parameters.damping    = character.damping;
    parameters.wetLevel   = 0.25f;
    parameters.dryLevel   = 0.0f;
    parameters.width      = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);

    const auto samples = juce::roundToInt (character.preDelayMs * sampleRate / 1000.0);
    preDelaySamples = juce::jlimit (0, std::max (0, (int) preDelay.size() - 1), samples);
}

//==============================================================================
void EffectUnit::process (const float* const* bus, float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto n = std::min (numSamples - done, chunkFrames);
        const float* piece[busChannels] = { bus[0] + done, bus[1] + done, bus[2] + done, bus[3] + done };

        processChunk (piece, left + done, right + done, n);
        done += n;
    }

    // A tail left to itself ends in a residue, not in zeros: once it has
    // stayed below the floor for long enough, it is over. (Between calls,
    // so that a call either runs its reverb to its end or clears it first.)
    if (reverbQuietFrames >= tailEndFrames)
    {
        reverb.reset();
        reverbAtRest = true;
        reverbQuietFrames = 0;
    }
}

void EffectUnit::processChunk (const float* const* bus, float* left, float* right, int numSamples) noexcept
{
    const auto reverbRuns = settings.reverbOn && ! preDelay.empty();
    const auto chorusRuns = settings.chorusOn && ! chorusLines[0].empty();

    auto* sendLeft  = reverbBuffer[0].data();
    auto* sendRight = reverbBuffer[1].data();

    if (reverbRuns)
    {
        juce::FloatVectorOperations::copy (sendLeft,  bus[0], numSamples);
        juce::FloatVectorOperations::copy (sendRight, bus[1], numSamples);
    }

    if (chorusRuns)
    {
        // Silence into lines that hold only zeros comes out as zeros.
        // A send of nothing adds y x 0 to the reverb's input, which leaves
        // it as it was as long as y is finite and the input holds no -0 (a
        // bus that sums from +0 never does): the chorus then skips it.
        if (chorusQuietFrames >= (int) chorusLines[0].size() && isSilent (bus[2], numSamples) && isSilent (bus[3], numSamples))
            skipChorus (numSamples);
        else if (reverbRuns && settings.chorusToReverb != 0)
            runChorus<true> (bus[2], bus[3], left, right, sendLeft, sendRight, numSamples);
        else
            runChorus<false> (bus[2], bus[3], left, right, nullptr, nullptr, numSamples);
    }

    if (reverbRuns)
        runReverb (left, right, numSamples);
}

template <bool withSend>
void EffectUnit::runChorus (const float* inLeft, const float* inRight, float* left, float* right,
                            float* sendLeft, float* sendRight, int numSamples) noexcept
{
    const auto sweepMs  = (settings.chorusDepth + 1) / 3.2 * 0.5;
    const auto centreMs = std::min (std::max (sweepMs + 0.5, settings.chorusType == flangerType ? 1.5 : 8.0), 49.0);
    const auto step     = settings.chorusRate * 0.122 / sampleRate;
    const auto perMs    = sampleRate / 1000.0;
    const auto feedback = (float) settings.chorusFeedback * 0.00763f;
    const auto send     = (float) settings.chorusToReverb * 0.00787f;

    // Locals, so that the LFO and the position stay in registers rather
    // than go through memory every sample.
    auto* lineLeft  = chorusLines[0].data();
    auto* lineRight = chorusLines[1].data();
    const auto len = (int) chorusLines[0].size();
    auto write = chorusWrite;
    auto writeAt = (double) write;      // the same, as the delay arithmetic takes it
    Lfo lfo { lfoPhase, lfoSin, lfoCos };

    // Settings within 0..127 keep the delay within 0.5..40.5 ms. The limits
    // keep any other value (and very low rates) reading written samples
    // inside the line.
    const auto minDelay = 1.0;
    const auto maxDelay = std::max (minDelay, len - 2.0);

    // Both taps of a sample at once, left (on the sine) in the low lane of
    // each register and right (on the cosine) in the high one; the delay is
    // kept between the limits, and a position before the write wraps back
    // into the line, without a branch.
    const auto sweepLanes  = _mm_set1_pd (sweepMs);
    const auto centreLanes = _mm_set1_pd (centreMs);
    const auto perMsLanes  = _mm_set1_pd (perMs);
    const auto lowest      = _mm_set1_pd (minDelay);
    const auto highest     = _mm_set1_pd (maxDelay);
    const auto lineLength  = _mm_set1_pd ((double) len);

    // Two sweeps over the pass. The first turns the LFO into each sample's
    // read positions; the second reads the lines, writes them and mixes.
    // Every sample's arithmetic is what it was in one sweep, and every read
    // still comes after the writes of the samples before it; split, the long
    // chain from a sample's LFO value to its write no longer holds the
    // samples after it back.
    jassert (numSamples <= chunkFrames);
    auto* taps = chorusTaps.data();
    const auto turn = Lfo::turnFor (step);

    for (int k = 0; k < numSamples; ++k)
    {
        const auto lfoLanes = _mm_set_pd (lfo.cos, lfo.sin);
        const auto delay = _mm_min_pd (_mm_max_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (lfoLanes, sweepLanes), centreLanes), perMsLanes),
                                                   lowest),
                                       highest);
        auto d = _mm_sub_pd (_mm_set1_pd (writeAt), delay);
        d = _mm_add_pd (d, _mm_and_pd (_mm_cmplt_pd (d, _mm_setzero_pd()), lineLength));

        // d lies in 0..len (len itself only by rounding a tiny negative up):
        // its whole part is its floor, and one step back wraps it as a
        // modulo would.
        const auto whole = _mm_cvttpd_epi32 (d);
        const auto fractions = _mm_cvtpd_ps (_mm_sub_pd (d, _mm_cvtepi32_pd (whole)));

        auto& tap = taps[k];
        const auto atLeft  = _mm_cvtsi128_si32 (whole);
        const auto atRight = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
        tap.left  = atLeft  < len ? atLeft  : atLeft  - len;
        tap.right = atRight < len ? atRight : atRight - len;
        tap.leftNext  = tap.left  + 1 < len ? tap.left  + 1 : 0;
        tap.rightNext = tap.right + 1 < len ? tap.right + 1 : 0;
        tap.leftFraction  = _mm_cvtss_f32 (fractions);
        tap.rightFraction = _mm_cvtss_f32 (_mm_shuffle_ps (fractions, fractions, 1));

        writeAt += 1.0;

        if (++write >= len)
        {
            write = 0;
            writeAt = 0.0;
        }

        lfo.advance (turn, step);
    }

    // A value below the floor becomes +0, without a branch.
    const auto floor = _mm_set_ss (silenceFloor);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // Only the low lane counts: a broadcast keeps the value in its register,
    // where setting the lanes above to zero takes it through a general one.
    auto feed = [&] (float y, float in) noexcept
    {
        const auto v = _mm_set1_ps (y * feedback + in);
        const auto tiny = _mm_cmplt_ss (_mm_and_ps (v, magnitude), floor);
        return _mm_cvtss_f32 (_mm_andnot_ps (tiny, v));
    };

    auto read = [] (const float* line, int at, int next, float f) noexcept
    {
        const auto a = line[at];
        const auto b = line[next];
        return a + f * (b - a);
    };

    write = chorusWrite;
    int lastSound = -1;     // the last frame that wrote a value other than zero

    for (int k = 0; k < numSamples; ++k)
    {
        const auto& tap = taps[k];
        const auto yLeft  = read (lineLeft,  tap.left,  tap.leftNext,  tap.leftFraction);
        const auto yRight = read (lineRight, tap.right, tap.rightNext, tap.rightFraction);

        const auto writtenLeft  = feed (yLeft,  inLeft[k]);
        const auto writtenRight = feed (yRight, inRight[k]);
        lineLeft [write] = writtenLeft;
        lineRight[write] = writtenRight;
        // Written values are +0 or far from zero: their bits tell.
        lastSound = (std::bit_cast<uint32_t> (writtenLeft) | std::bit_cast<uint32_t> (writtenRight)) != 0 ? k : lastSound;

        if (++write >= len)
            write = 0;

        left[k]  += yLeft;
        right[k] += yRight;

        if constexpr (withSend)
        {
            sendLeft[k]  += yLeft  * send;
            sendRight[k] += yRight * send;
        }
    }

    chorusWrite = write;
    lfoPhase = lfo.phase;
    lfoSin = lfo.sin;
    lfoCos = lfo.cos;
    chorusQuietFrames = lastSound < 0 ? juce::jmin (len, chorusQuietFrames + numSamples)
                                      : numSamples - 1 - lastSound;
}

void EffectUnit::skipChorus (int numSamples) noexcept
{
    const auto step = settings.chorusRate * 0.122 / sampleRate;
    const auto len = (int) chorusLines[0].size();

    // The LFO turns sample by sample, as it does while the chorus sounds, so
    // that it is where it would have been when sound comes back.
    if (step != 0.0)
    {
        const auto turn = Lfo::turnFor (step);
        Lfo lfo { lfoPhase, lfoSin, lfoCos };

        for (int k = 0; k < numSamples; ++k)
            lfo.advance (turn, step);

        lfoPhase = lfo.phase;
        lfoSin = lfo.sin;
        lfoCos = lfo.cos;
    }

    chorusWrite = advanced (chorusWrite, numSamples, len);
    chorusQuietFrames = juce::jmin (len, chorusQuietFrames + numSamples);
}

void EffectUnit::runReverb (float* left, float* right, int numSamples) noexcept
{
    auto* inLeft  = reverbBuffer[0].data();
    auto* inRight = reverbBuffer[1].data();
    const auto len = (int) preDelay.size();
    const auto sendsSilent = isSilent (inLeft, numSamples) && isSilent (inRight, numSamples);

    // Silence into a pre-delay of silence into a reverb at rest: nothing but
    // positions changes. (The line may hold zeros of either sign; neither
    // reaches the output as anything but a zero.)
    if (sendsSilent && preDelayQuietFrames >= len && reverbAtRest)
    {
        preDelayWrite = advanced (preDelayWrite, numSamples, len);
        preDelayQuietFrames = juce::jmin (len, preDelayQuietFrames + numSamples);
        reverb.skipSilence (numSamples);
        return;
    }

    preDelayQuietFrames = sendsSilent ? juce::jmin (len, preDelayQuietFrames + numSamples) : 0;

    // The reverb sums its two inputs anyway; delaying the mono sum takes one
    // line instead of two. The line runs in stretches in which neither
    // position wraps and nothing is read that the same stretch writes later
    // on: a stretch can then be written whole and read whole, and every
    // sample read is the one written preDelaySamples before it.
    auto* ring = preDelay.data();

    for (int done = 0; done < numSamples;)
    {
        auto read = preDelayWrite - preDelaySamples;

        if (read < 0)
            read += len;

        auto stretch = juce::jmin (numSamples - done, len - preDelayWrite, len - read);

        if (read > preDelayWrite)
            stretch = juce::jmin (stretch, read - preDelayWrite);

        for (int k = 0; k < stretch; ++k)
            ring[preDelayWrite + k] = inLeft[done + k] + inRight[done + k];

        std::copy (ring + read, ring + read + stretch, inLeft + done);
        std::fill (inRight + done, inRight + done + stretch, 0.0f);

        if ((preDelayWrite += stretch) == len)
            preDelayWrite = 0;

        done += stretch;
    }

    const auto fedSilence = isSilent (inLeft, numSamples);

    if (fedSilence && reverbAtRest)
    {
        reverb.skipSilence (numSamples);
        return;
    }

    reverb.processStereo (inLeft, inRight, numSamples);
    reverbAtRest = false;

    juce::FloatVectorOperations::add (left,  inLeft,  numSamples);
    juce::FloatVectorOperations::add (right, inRight, numSamples);

    const auto quiet = fedSilence && isBelow (inLeft, numSamples, tailFloor) && isBelow (inRight, numSamples, tailFloor);
    reverbQuietFrames = quiet ? reverbQuietFrames + numSamples : 0;
}
