#pragma once

#include <cmath>
#include <vector>

//==============================================================================
/** Measurements of rendered audio, for tests that check what is heard. */
namespace SignalMeasures
{
    /** The fundamental of a periodic signal, from its rising zero crossings
        (linearly interpolated), or 0 when fewer than two are found. */
    inline double frequency (const float* samples, int numSamples, double sampleRate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = 1; i < numSamples; ++i)
        {
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            {
                const auto at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);

                if (first < 0.0)
                    first = at;

                last = at;
                ++crossings;
            }
        }

        return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
    }

    inline double rms (const float* samples, int numSamples)
    {
        double sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
            sum += (double) samples[i] * samples[i];

        return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
    }

    inline float peak (const float* samples, int numSamples)
    {
        float result = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            result = std::fmax (result, std::fabs (samples[i]));

        return result;
    }

    /** Index of the first sample whose magnitude exceeds a threshold, or -1. */
    inline int firstAbove (const float* samples, int numSamples, float threshold = 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            if (std::fabs (samples[i]) > threshold)
                return i;

        return -1;
    }

    inline double decibels (double ratio)
    {
        return 20.0 * std::log10 (ratio);
    }
}
