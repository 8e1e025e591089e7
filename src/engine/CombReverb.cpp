/*
 * Runs a Freeverb-style reverb over blocks cut into chunks of at most maxChunk samples.
 * setParameters turns the parameters into targets for five ramps and an input gain. setSampleRate
 * sizes every delay line inside one storage vector and takes the ramps to their targets.
 * processChunk then feeds the mono sum times the gain through the sixteen combs, runs each side's
 * four all-passes in series over the comb sums, and mixes wet and dry back over the two channels.
 * The line positions, the combs' damping filter state (combLast) and the ramps carry over between
 * calls, and skipSilence moves only the positions and the ramps.
 */
#include "CombReverb.h"

#include <xmmintrin.h>

namespace
{
    // Line lengths at 44.1 kHz; the right side's are longer by the spread.
    constexpr short combTunings[]    = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr short allPassTunings[] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;

    // Ramp length in seconds handed to each SmoothedValue's reset, so parameter changes glide over
    // 10 ms.
    constexpr double rampSeconds = 0.01;

    // Adding and taking away a tenth rounds away what would decay into the
    // denormals, as juce::Reverb does after each filter step.
    inline __m128 undenormalise (__m128 x) noexcept
    {
        const auto tenth = _mm_set1_ps (0.1f);
        return _mm_sub_ps (_mm_add_ps (x, tenth), tenth);
    }

    inline float undenormalise (float x) noexcept
    {
        x += 0.1f;
        x -= 0.1f;
        return x;
    }

    /** The lengths at a rate, as juce::Reverb computes them: integer
        arithmetic on the rate's whole part. A rate far below any audio rate
        still gets lines of one sample. */
    int lineLength (int rate, int tuning) noexcept
    {
        // Integer division truncates: at 48 kHz the first comb is 48000 * 1116 / 44100 = 1214.69,
        // so 1214 samples.
        return juce::jmax (1, (rate * tuning) / 44100);
    }
}

//==============================================================================
CombReverb::CombReverb()
{
    // Parameters come before the rate, because setSampleRate's reset of the ramps jumps them to
    // these targets, so nothing glides when processing starts.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void CombReverb::setParameters (const Parameters& newParameters) noexcept
{
    // Wet is scaled by 3 and dry by 2. Width 1 puts all the wet on wet1 and none on wet2; width 0
    // splits it evenly, each side getting half of each channel's tail.
    const auto wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    const auto frozen = newParameters.freezeMode >= 0.5f;
    // Frozen, no new input enters the combs, so the held tail is all that sounds.
    gain = frozen ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void CombReverb::updateDamping() noexcept
{
    // Frozen: no damping and a loop gain of one, so the tail holds.
    if (parameters.freezeMode >= 0.5f)
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * 0.4f);
        // Room size 0..1 maps to a loop gain of 0.7..0.98; for example, 0.5 gives 0.84.
        feedback.setTargetValue (parameters.roomSize * 0.28f + 0.7f);
    }
}

void CombReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);
    // Only the whole part of the rate counts: 44100.9 gives the same lengths as 44100.
    const auto rate = (int) sampleRate;
    bool resized = false;

    auto size = [&resized] (Line& line, int length)
    {
        // A line whose length is unchanged keeps its position; only a changed one restarts at 0
        // and asks for new storage.
        if (line.size != length)
        {
            line.size = length;
            line.position = 0;
            resized = true;
        }
    };

    for (int i = 0; i < numCombs; ++i)
    {
        size (combs[(size_t) i],            lineLength (rate, combTunings[i]));
        size (combs[(size_t) (numCombs + i)], lineLength (rate, combTunings[i] + stereoSpread));
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        size (allPasses[(size_t) i],                lineLength (rate, allPassTunings[i]));
        size (allPasses[(size_t) (numAllPasses + i)], lineLength (rate, allPassTunings[i] + stereoSpread));
    }

    if (resized)
    {
        // One block holds every line, combs first.
        size_t total = 0;

        for (const auto& line : combs)     total += (size_t) line.size;
        for (const auto& line : allPasses) total += (size_t) line.size;

        // assign may move the block, so every line's pointer is set again, including lines whose
        // size did not change.
        storage.assign (total, 0.0f);
        auto* next = storage.data();

        for (auto& line : combs)     { line.samples = next; next += line.size; }
        for (auto& line : allPasses) { line.samples = next; next += line.size; }
    }

    // Each ramp jumps to its current target, dropping any glide in progress.
    for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoothed->reset (sampleRate, rampSeconds);

    // Lines and filters are cleared even when no size changed.
    reset();
}

void CombReverb::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    combLast.fill (0.0f);
}

//==============================================================================
void CombReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // The per-sample arrays hold maxChunk values, so no chunk may be longer.
        const auto n = juce::jmin (maxChunk, numSamples - done);
        processChunk (left + done, right + done, n);
        done += n;
    }
}

void CombReverb::skipSilence (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Widened to long long so that position plus a large count cannot overflow before the modulo;
    // a line of 1116 at 1100 moved by 100 lands on 84.
    auto move = [numSamples] (Line& line) { line.position = (int) (((long long) line.position + numSamples) % line.size); };

    for (auto& line : combs)     move (line);
    for (auto& line : allPasses) move (line);

    // Each ramp takes at most numSamples steps and stops once it reaches its target, as it would
    // have done while sounding.
    for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        for (int i = 0; i < numSamples && smoothed->isSmoothing(); ++i)
            smoothed->getNextValue();
}

void CombReverb::processChunk (float* left, float* right, int numSamples) noexcept
{
    // The ramps give a value per sample while they glide and their target
    // after; every sample asks each of them once, as juce::Reverb does.
    for (int i = 0; i < numSamples; ++i)
        input[(size_t) i] = (left[i] + right[i]) * gain;

    auto fill = [numSamples] (juce::SmoothedValue<float>& smoothed, float* values)
    {
        if (smoothed.isSmoothing())
            for (int i = 0; i < numSamples; ++i)
                values[i] = smoothed.getNextValue();
        else
            std::fill (values, values + numSamples, smoothed.getTargetValue());
    };

    // Mostly the damping and the room size stand still: their broadcasts
    // then leave the loop, and no per-sample values are written.
    if (damping.isSmoothing() || feedback.isSmoothing())
    {
        // Only the ramping variant reads these arrays; the other uses the targets broadcast once.
        fill (damping, dampings.data());
        fill (feedback, feedbacks.data());
        runCombs<true> (numSamples);
    }
    else
    {
        runCombs<false> (numSamples);
    }

    // Each all-pass takes the previous one's output in place, so the four run in series per side
    // over the whole chunk.
    for (int i = 0; i < numAllPasses; ++i)
    {
        runAllPass (allPasses[(size_t) i], sumLeft.data(), numSamples);
        runAllPass (allPasses[(size_t) (numAllPasses + i)], sumRight.data(), numSamples);
    }

    const auto* outLeft = sumLeft.data();
    const auto* outRight = sumRight.data();

    if (dryGain.isSmoothing() || wetGain1.isSmoothing() || wetGain2.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto dry  = dryGain.getNextValue();
            const auto wet1 = wetGain1.getNextValue();
            const auto wet2 = wetGain2.getNextValue();

            // wet2 feeds each side's tail into the other, so width below 1 narrows the image.
            left[i]  = outLeft[i]  * wet1 + outRight[i] * wet2 + left[i]  * dry;
            right[i] = outRight[i] * wet1 + outLeft[i]  * wet2 + right[i] * dry;
        }
    }
    else
    {
        const auto dry  = dryGain.getTargetValue();
        const auto wet1 = wetGain1.getTargetValue();
        const auto wet2 = wetGain2.getTargetValue();

        for (int i = 0; i < numSamples; ++i)
        {
            left[i]  = outLeft[i]  * wet1 + outRight[i] * wet2 + left[i]  * dry;
            right[i] = outRight[i] * wet1 + outLeft[i]  * wet2 + right[i] * dry;
        }
    }
}

//==============================================================================
template <bool ramping>
void CombReverb::runCombs (int numSamples) noexcept
{
    // Registers: combs left 1-4, left 5-8, right 1-4, right 5-8.
    constexpr int registers = 2 * numCombs / 4;
    // The damping filter state of all sixteen combs, four per register, in the order given above.
    __m128 last[registers];

    for (int r = 0; r < registers; ++r)
        last[r] = _mm_loadu_ps (combLast.data() + 4 * r);

    // One sample of four combs: the damping filter, then the comb's new
    // value. Still parameters are broadcast once, from the same values.
    const auto stillDamp = damping.getTargetValue();
    const auto stillD = _mm_set1_ps (stillDamp);
    const auto stillKeep = _mm_set1_ps (1.0f - stillDamp);
    const auto stillG = _mm_set1_ps (feedback.getTargetValue());

    auto step = [&] (__m128 (&x)[registers], float in, const float* damp, const float* loopGain) noexcept
    {
        // With ramping false the per-sample pointers are never read, which is why dampings and
        // feedbacks need not be filled.
        const auto d = ramping ? _mm_set1_ps (*damp) : stillD;
        const auto keep = ramping ? _mm_set1_ps (1.0f - *damp) : stillKeep;
        const auto g = ramping ? _mm_set1_ps (*loopGain) : stillG;
        const auto i = _mm_set1_ps (in);

        for (int r = 0; r < registers; ++r)
        {
            // The one-pole damping filter takes the comb's output x: last = x * (1 - d) + last *
            // d. The value written back is then input + last * g.
            last[r] = undenormalise (_mm_add_ps (_mm_mul_ps (x[r], keep), _mm_mul_ps (last[r], d)));
            x[r] = undenormalise (_mm_add_ps (i, _mm_mul_ps (last[r], g)));
        }
    };

    for (int done = 0; done < numSamples;)
    {
        // A stretch ends where the first comb wraps.
        auto stretch = numSamples - done;
        float* at[2 * numCombs];

        for (size_t j = 0; j < combs.size(); ++j)
        {
            // For example, with one comb at 1100 of 1116 and every other comb further from its
            // end, the stretch is at most 16 samples, so no pointer below passes its line's end.
            stretch = juce::jmin (stretch, combs[j].size - combs[j].position);
            at[j] = combs[j].samples + combs[j].position;
        }

        const auto* in = input.data() + done;
        const auto* damp = dampings.data() + done;
        const auto* loopGain = feedbacks.data() + done;
        auto* outLeft = sumLeft.data() + done;
        auto* outRight = sumRight.data() + done;
        int k = 0;

        // Blocks of four read four samples per comb; a comb of at least four samples has already
        // written each of them before this stretch.
        for (; k + 4 <= stretch; k += 4)
        {
            // x[r][s]: four samples of one comb, then, turned, one sample of four combs.
            __m128 x[registers][4];

            for (int r = 0; r < registers; ++r)
                for (int s = 0; s < 4; ++s)
                    x[r][s] = _mm_loadu_ps (at[4 * r + s] + k);

            auto sumL = _mm_setzero_ps();
            auto sumR = _mm_setzero_ps();

            for (int j = 0; j < numCombs; ++j)
            {
                // Summed comb 1 to comb 8 from zero, the order that keeps the output
                // bit-identical.
                sumL = _mm_add_ps (sumL, x[j / 4][j % 4]);
                sumR = _mm_add_ps (sumR, x[2 + j / 4][j % 4]);
            }

            _mm_storeu_ps (outLeft + k, sumL);
            _mm_storeu_ps (outRight + k, sumR);

            // Turns each register group so that x[r][s] holds sample s of four combs, the layout
            // step works on.
            for (int r = 0; r < registers; ++r)
                _MM_TRANSPOSE4_PS (x[r][0], x[r][1], x[r][2], x[r][3]);

            for (int s = 0; s < 4; ++s)
            {
                // Each sample depends on the filter state left by the one before, so the four
                // samples of a block run one after another.
                __m128 sample[registers] = { x[0][s], x[1][s], x[2][s], x[3][s] };
                step (sample, in[k + s], damp + k + s, loopGain + k + s);

                for (int r = 0; r < registers; ++r)
                    x[r][s] = sample[r];
            }

            for (int r = 0; r < registers; ++r)
            {
                // Turned back to four samples per comb before being stored into the lines.
                _MM_TRANSPOSE4_PS (x[r][0], x[r][1], x[r][2], x[r][3]);

                for (int s = 0; s < 4; ++s)
                    _mm_storeu_ps (at[4 * r + s] + k, x[r][s]);
            }
        }

        // The up to three samples left before the wrap go through the same step one at a time.
        for (; k < stretch; ++k)
        {
            auto sumL = 0.0f, sumR = 0.0f;

            for (int j = 0; j < numCombs; ++j)
            {
                sumL += at[j][k];
                sumR += at[numCombs + j][k];
            }

            outLeft[k] = sumL;
            outRight[k] = sumR;

            __m128 sample[registers];

            for (int r = 0; r < registers; ++r)
                sample[r] = _mm_setr_ps (at[4 * r][k], at[4 * r + 1][k], at[4 * r + 2][k], at[4 * r + 3][k]);

            step (sample, in[k], damp + k, loopGain + k);

            for (int r = 0; r < registers; ++r)
            {
                // Aligned so the aligned store can be used.
                alignas (16) float written[4];
                _mm_store_ps (written, sample[r]);

                for (int s = 0; s < 4; ++s)
                    at[4 * r + s][k] = written[s];
            }
        }

        // A stretch never passes a comb's end, so only the combs that reached it wrap to 0.
        for (auto& comb : combs)
            if ((comb.position += stretch) == comb.size)
                comb.position = 0;

        done += stretch;
    }

    // The filter state is saved for the next chunk.
    for (int r = 0; r < registers; ++r)
        _mm_storeu_ps (combLast.data() + 4 * r, last[r]);
}

void CombReverb::runAllPass (Line& line, float* samples, int numSamples) noexcept
{
    const auto half = _mm_set1_ps (0.5f);

    for (int done = 0; done < numSamples;)
    {
        // Up to the wrap, the stretch is no longer than the line: it reads
        // only values written before it.
        const auto stretch = juce::jmin (numSamples - done, line.size - line.position);
        auto* held = line.samples + line.position;
        auto* x = samples + done;
        int k = 0;

        for (; k + 4 <= stretch; k += 4)
        {
            const auto out = _mm_loadu_ps (held + k);
            const auto in = _mm_loadu_ps (x + k);
            // The line keeps in + out * 0.5 and the output is out - in; in is loaded before the
            // store, so writing over x is fine.
            _mm_storeu_ps (held + k, undenormalise (_mm_add_ps (in, _mm_mul_ps (out, half))));
            _mm_storeu_ps (x + k, _mm_sub_ps (out, in));
        }

        for (; k < stretch; ++k)
        {
            const auto out = held[k];
            const auto in = x[k];
            held[k] = undenormalise (in + out * 0.5f);
            x[k] = out - in;
        }

        // The position reaches the size exactly at a wrap, since the stretch stops there.
        if ((line.position += stretch) == line.size)
            line.position = 0;

        done += stretch;
    }
}
