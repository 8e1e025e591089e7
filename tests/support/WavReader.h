#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

//==============================================================================
/** Reads a whole WAV file (integer PCM of 16, 24 or 32 bits, or 32-bit float)
    into memory, for tests that check rendered audio.

    It parses the file itself rather than through JUCE's WAV reader, so that
    files written by JUCE are checked against a second implementation.
*/
class WavReader
{
public:
    /** Reads the file; isValid() tells whether that worked, getError() why not. */
    explicit WavReader (const juce::File& file);

    bool isValid() const noexcept                       { return error.isEmpty(); }
    const juce::String& getError() const noexcept       { return error; }

    double getSampleRate() const noexcept               { return sampleRate; }
    int getBitsPerSample() const noexcept               { return bitsPerSample; }
    bool isFloatingPoint() const noexcept               { return floatingPoint; }
    int getNumChannels() const noexcept                 { return audio.getNumChannels(); }
    int getNumSamples() const noexcept                  { return audio.getNumSamples(); }
    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }

    /** Largest absolute sample of one channel in a range (to the end when
        numSamples is negative).
    */
    float getPeak (int channel, int startSample = 0, int numSamples = -1) const;

    /** Largest absolute sample of each channel over the whole file. */
    std::vector<float> getPeakPerChannel() const;

    /** Root mean square of one channel in a range (to the end when numSamples is negative). */
    float getRms (int channel, int startSample = 0, int numSamples = -1) const;

private:
    juce::String error;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::AudioBuffer<float> audio;

    int clampLength (int startSample, int numSamples) const noexcept;
};
