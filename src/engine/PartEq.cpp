/*
 * Runs each part's three-band equaliser (a low shelf at 400 Hz, a peak at 1 kHz and a high shelf
 * at 4 kHz) on its left and right samples in place. prepare() is called per part each block: it
 * redesigns the bands when the settings change and hands back the sides that need filtering as
 * lanes. filterLanes() then runs those lanes, gathered from any number of parts, four or eight at
 * a time through SSE registers. Each side's filter state lives in states between blocks, and a
 * lane points into it.
 */
#include "PartEq.h"
#include "Silence.h"

#include <xmmintrin.h>

// Packs the on flag and the three 7-bit values into 22 bits, so that a change to any one of them
// changes the key.
uint64_t PartEq::keyOf (const PartState& part) noexcept
{
    return (uint64_t) (part.eqOn ? 1 : 0)
         | ((uint64_t) (part.eqBass   & 0x7f) << 1)
         | ((uint64_t) (part.eqMid    & 0x7f) << 8)
         | ((uint64_t) (part.eqTreble & 0x7f) << 15);
}

int PartEq::prepare (const PartState& part, double sampleRate, float* left, float* right,
                     int numSamples, Lane* lanes) noexcept
{
    // A value of 64 gives 0 dB, so all three at 64 is a flat response, and the part gets no lanes
    // at all.
    if (! part.eqOn || (part.eqBass == 64 && part.eqMid == 64 && part.eqTreble == 64))
    {
        active = false;
        return 0;
    }

    // Coming back from off, the state is zeroed so that a tail held from before the switch-off
    // does not resume.
    if (! active)
        for (auto& side : states)
            side.fill ({});

    const auto newKey = keyOf (part);

    if (! active || newKey != key)
    {
        // The value minus 64 is the gain in dB: 64 gives 1.0, and 76 gives +12 dB, about 3.98.
        auto gain = [] (int value) { return juce::Decibels::decibelsToGain ((double) (value - 64)); };

        const juce::IIRCoefficients designs[numBands] =
        {
            juce::IIRCoefficients::makeLowShelf   (sampleRate, 400.0,  0.707, gain (part.eqBass)),
            juce::IIRCoefficients::makePeakFilter (sampleRate, 1000.0, 0.8,   gain (part.eqMid)),
            juce::IIRCoefficients::makeHighShelf  (sampleRate, 4000.0, 0.707, gain (part.eqTreble)),
        };

        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            const auto* c = designs[b].coefficients;
            bands[b] = { c[0], c[1], c[2], c[3], c[4] };
        }

        key = newKey;
    }

    active = true;

    int added = 0;
    float* const sides[2] = { left, right };

    // A side is skipped only when its state is all zeros and its input is silent; filtering would
    // then write back the same zeros, so leaving it alone gives the same samples. lanes needs room
    // for two entries.
    for (size_t s = 0; s < 2; ++s)
        if (! isResting (states[s]) || ! isSilent (sides[s], numSamples))
            lanes[added++] = { sides[s], bands.data(), states[s].data() };

    return added;
}

bool PartEq::isResting (const std::array<State, numBands>& side) noexcept
{
    for (const auto& s : side)
        if (s.v1 != 0.0f || s.v2 != 0.0f)
            return false;

    return true;
}

void PartEq::filterLanes (const Lane* lanes, int numLanes, int numSamples) noexcept
{
    // Two registers at a time give the processor two independent chains to
    // overlap; a last group of four or fewer lanes runs in one.
    int first = 0;

    // For example, 13 lanes run as a group of 8 and then a group of the 5 left over, while 11
    // lanes run as 8 and then 3 in a single register.
    for (; numLanes - first > 4; first += 8)
        filterGroup<2> (lanes + first, juce::jmin (8, numLanes - first), numSamples);

    if (first < numLanes)
        filterGroup<1> (lanes + first, numLanes - first, numSamples);
}

template <int numRegisters>
void PartEq::filterGroup (const Lane* lanes, int numLanes, int numSamples) noexcept
{
    constexpr int width = 4 * numRegisters;
    constexpr auto lanesWide = (size_t) width;
    constexpr auto registers = (size_t) numRegisters;
    jassert (numLanes >= 1 && numLanes <= width);

    // A missing lane reads the first lane's samples through zero coefficients
    // and writes nothing back.
    float* samples[lanesWide];
    // The padding lanes get zero coefficients and zero state, so they output zeros and never grow.
    float c[numBands][5][lanesWide] {};
    float v[numBands][2][lanesWide] {};

    for (int l = 0; l < width; ++l)
    {
        samples[l] = lanes[l < numLanes ? l : 0].samples;

        if (l >= numLanes)
            continue;

        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = lanes[l].bands[b];
            c[b][0][l] = band.c0;
            c[b][1][l] = band.c1;
            c[b][2][l] = band.c2;
            c[b][3][l] = band.c3;
            c[b][4][l] = band.c4;
            v[b][0][l] = lanes[l].states[b].v1;
            v[b][1][l] = lanes[l].states[b].v2;
        }
    }

    struct Coefficients { __m128 c0, c1, c2, c3, c4; };
    Coefficients k[registers][numBands];
    __m128 v1[registers][numBands], v2[registers][numBands];

    for (int r = 0; r < numRegisters; ++r)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const auto at = 4 * r;
            k[r][b] = { _mm_loadu_ps (c[b][0] + at), _mm_loadu_ps (c[b][1] + at), _mm_loadu_ps (c[b][2] + at),
                        _mm_loadu_ps (c[b][3] + at), _mm_loadu_ps (c[b][4] + at) };
            v1[r][b] = _mm_loadu_ps (v[b][0] + at);
            v2[r][b] = _mm_loadu_ps (v[b][1] + at);
        }
    }

    // juce::IIRFilter's arithmetic, operation for operation, on four lanes.
    auto step = [] (const Coefficients& band, __m128& s1, __m128& s2, __m128 in) noexcept
    {
        // Transposed direct form II: out = c0·in + s1, s1 = c1·in − c3·out + s2, s2 = c2·in −
        // c4·out.
        const auto out = _mm_add_ps (_mm_mul_ps (band.c0, in), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (band.c1, in), _mm_mul_ps (band.c3, out)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (band.c2, in), _mm_mul_ps (band.c4, out));
        return out;
    };

    auto chain = [&] (int r, __m128 in) noexcept
    {
        const auto low = step (k[r][0], v1[r][0], v2[r][0], in);
        const auto mid = step (k[r][1], v1[r][1], v2[r][1], low);
        return step (k[r][2], v1[r][2], v2[r][2], mid);
    };

    int i = 0;

    // Four samples of four lanes at a time, turned so that each register
    // holds one sample of every lane.
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 x[registers][4];

        for (int r = 0; r < numRegisters; ++r)
        {
            for (int j = 0; j < 4; ++j)
                x[r][j] = _mm_loadu_ps (samples[4 * r + j] + i);

            // Before the transpose, x[r][j] holds samples i to i+3 of lane 4r+j; after it, x[r][j]
            // holds sample i+j of lanes 4r to 4r+3.
            _MM_TRANSPOSE4_PS (x[r][0], x[r][1], x[r][2], x[r][3]);
        }

        // Sample j must pass through before j+1 because the state carries from one to the next;
        // the inner loop over registers interleaves chains that do not depend on each other.
        for (int j = 0; j < 4; ++j)
            for (int r = 0; r < numRegisters; ++r)
                x[r][j] = chain (r, x[r][j]);

        for (int r = 0; r < numRegisters; ++r)
            _MM_TRANSPOSE4_PS (x[r][0], x[r][1], x[r][2], x[r][3]);

        // Only the real lanes are stored, so a padding lane, which aliases lane 0, never
        // overwrites lane 0's output.
        for (int l = 0; l < numLanes; ++l)
            _mm_storeu_ps (samples[l] + i, x[l / 4][l % 4]);
    }

    for (; i < numSamples; ++i)
    {
        alignas (16) float out[lanesWide];

        for (int r = 0; r < numRegisters; ++r)
        {
            const auto* in = samples + 4 * r;
            _mm_store_ps (out + 4 * r, chain (r, _mm_setr_ps (in[0][i], in[1][i], in[2][i], in[3][i])));
        }

        for (int l = 0; l < numLanes; ++l)
            samples[l][i] = out[l];
    }

    // Flushed as juce::IIRFilter flushes its state at the end of each call
    // (on the platforms where it does), which keeps denormals out of a tail.
    for (int r = 0; r < numRegisters; ++r)
    {
        for (int b = 0; b < numBands; ++b)
        {
            _mm_storeu_ps (v[b][0] + 4 * r, v1[r][b]);
            _mm_storeu_ps (v[b][1] + 4 * r, v2[r][b]);
        }
    }

    // The state goes back to each lane's own State entries, which are what isResting checks on the
    // next block.
    for (int l = 0; l < numLanes; ++l)
    {
        for (int b = 0; b < numBands; ++b)
        {
            auto& s = lanes[l].states[b];
            s.v1 = v[b][0][l];
            s.v2 = v[b][1][l];
            JUCE_SNAP_TO_ZERO (s.v1);
            JUCE_SNAP_TO_ZERO (s.v2);
        }
    }
}
