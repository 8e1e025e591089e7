#include "EffectUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    reverb.reset();

    std::fill (preDelay.begin(), preDelay.end(), 0.0f);

    for (auto& line : chorusLines)
        std::fill (line.begin(), line.end(), 0.0f);

    preDelayWrite = 0;
    chorusWrite = 0;
    resetLfoRotation();
}

void EffectUnit::resetLfoRotation() noexcept
{
    constexpr auto twoPi = 2.0 * std::numbers::pi;
    lfoSin = std::sin (twoPi * lfoPhase);
    lfoCos = std::cos (twoPi * lfoPhase);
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
    {
        reverb.reset();
        std::fill (preDelay.begin(), preDelay.end(), 0.0f);
    }

    if (newSettings.chorusOn && ! settings.chorusOn)
        for (auto& line : chorusLines)
            std::fill (line.begin(), line.end(), 0.0f);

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
        runChorus (bus[2], bus[3], left, right,
                   reverbRuns ? sendLeft : nullptr, reverbRuns ? sendRight : nullptr, numSamples);

    if (reverbRuns)
        runReverb (left, right, numSamples);
}

void EffectUnit::runChorus (const float* inLeft, const float* inRight, float* left, float* right,
                            float* sendLeft, float* sendRight, int numSamples) noexcept
{
    constexpr auto twoPi = 2.0 * std::numbers::pi;

    const auto sweepMs  = (settings.chorusDepth + 1) / 3.2 * 0.5;
    const auto centreMs = std::min (std::max (sweepMs + 0.5, settings.chorusType == flangerType ? 1.5 : 8.0), 49.0);
    const auto step     = settings.chorusRate * 0.122 / sampleRate;
    const auto perMs    = sampleRate / 1000.0;
    const auto feedback = (float) settings.chorusFeedback * 0.00763f;
    const auto send     = (float) settings.chorusToReverb * 0.00787f;

    auto& lineLeft  = chorusLines[0];
    auto& lineRight = chorusLines[1];
    const auto len = (int) lineLeft.size();

    // Settings within 0..127 keep the delay within 0.5..40.5 ms. The limits
    // keep any other value (and very low rates) reading written samples
    // inside the line.
    const auto minDelay = 1.0;
    const auto maxDelay = std::max (minDelay, len - 2.0);

    auto tap = [&] (const std::vector<float>& line, double lfo) noexcept
    {
        const auto delay = juce::jlimit (minDelay, maxDelay, (lfo * sweepMs + centreMs) * perMs);
        auto d = chorusWrite - delay;

        if (d < 0.0)
            d += len;

        const auto i = (int) d % len;
        const auto f = (float) (d - std::floor (d));
        const auto a = line[(size_t) i];
        const auto b = line[(size_t) ((i + 1) % len)];
        return a + f * (b - a);
    };

    auto feed = [] (float y, float g, float in) noexcept
    {
        const auto v = y * g + in;
        return std::abs (v) < silenceFloor ? 0.0f : v;
    };

    // The LFO turns by the same angle every sample, so its sine and cosine
    // (the right line runs a quarter cycle ahead) follow by rotation rather
    // than by two sines a sample.
    const auto turnCos = std::cos (twoPi * step);
    const auto turnSin = std::sin (twoPi * step);

    for (int k = 0; k < numSamples; ++k)
    {
        const auto yLeft  = tap (lineLeft,  lfoSin);
        const auto yRight = tap (lineRight, lfoCos);

        const auto nextSin = lfoSin * turnCos + lfoCos * turnSin;
        lfoCos = lfoCos * turnCos - lfoSin * turnSin;
        lfoSin = nextSin;

        lineLeft [(size_t) chorusWrite] = feed (yLeft,  feedback, inLeft[k]);
        lineRight[(size_t) chorusWrite] = feed (yRight, feedback, inRight[k]);

        if (++chorusWrite >= len)
            chorusWrite = 0;

        lfoPhase += step;

        // Once a cycle the rotation starts again from the phase, so rounding
        // never builds up, at the same sample however the passes are cut.
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            resetLfoRotation();
        }

        left[k]  += yLeft;
        right[k] += yRight;

        if (sendLeft != nullptr)
        {
            sendLeft[k]  += yLeft  * send;
            sendRight[k] += yRight * send;
        }
    }
}

void EffectUnit::runReverb (float* left, float* right, int numSamples) noexcept
{
    auto* inLeft  = reverbBuffer[0].data();
    auto* inRight = reverbBuffer[1].data();
    const auto len = (int) preDelay.size();

    // The reverb sums its two inputs anyway; delaying the mono sum takes one
    // line instead of two.
    for (int k = 0; k < numSamples; ++k)
    {
        preDelay[(size_t) preDelayWrite] = inLeft[k] + inRight[k];

        auto d = preDelayWrite - preDelaySamples;

        if (d < 0)
            d += len;

        inLeft[k]  = preDelay[(size_t) d];
        inRight[k] = 0.0f;

        if (++preDelayWrite >= len)
            preDelayWrite = 0;
    }

    reverb.processStereo (inLeft, inRight, numSamples);

    juce::FloatVectorOperations::add (left,  inLeft,  numSamples);
    juce::FloatVectorOperations::add (right, inRight, numSamples);
}
