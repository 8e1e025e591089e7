/*
 * Loads the whole file, checks the RIFF/WAVE header, then walks the chunks to pick up the format
 * fields and the sample data. It refuses unsupported formats by setting error, and decodes
 * interleaved frames into one float AudioBuffer. An empty error means the reader is valid. getPeak
 * and getRms read that buffer over a range trimmed by clampLength.
 */
#include "WavReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    constexpr int formatPcm = 1;
    constexpr int formatFloat = 3;
    constexpr int formatExtensible = 0xfffe;

    // Little-endian reads, since RIFF stores every integer that way.
    juce::uint16 read16 (const juce::uint8* p) noexcept   { return (juce::uint16) (p[0] | (p[1] << 8)); }
    juce::uint32 read32 (const juce::uint8* p) noexcept   { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8)
                                                                 | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24); }

    float decode (const juce::uint8* p, int bits, bool isFloat) noexcept
    {
        if (isFloat)
        {
            const auto raw = read32 (p);
            float value;
            std::memcpy (&value, &raw, sizeof (value));
            return value;
        }

        switch (bits)
        {
            // The cast to int16 supplies the sign: 0x8000 becomes -32768, or -1.0, and 0x7FFF
            // comes out just under 1.0.
            case 16: return (float) (juce::int16) read16 (p) / 32768.0f;
            // The three bytes are placed in the top of a 32-bit word, and a signed shift right by
            // 8 brings them down with their sign. For example, FF FF FF becomes -1, or -1/8388608.
            case 24: return (float) ((juce::int32) (((juce::uint32) p[0] << 8) | ((juce::uint32) p[1] << 16)
                                                    | ((juce::uint32) p[2] << 24)) >> 8) / 8388608.0f;
            // Dividing in double rounds the quotient to float only once.
            case 32: return (float) ((double) (juce::int32) read32 (p) / 2147483648.0);
            default: return 0.0f;
        }
    }
}

//==============================================================================
WavReader::WavReader (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
    {
        error = "cannot read " + file.getFullPathName();
        return;
    }

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();

    // Checking the size first keeps both comparisons inside the file.
    if (size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
    {
        error = file.getFileName() + " is not a RIFF WAVE file";
        return;
    }

    int numChannels = 0, format = 0;
    const juce::uint8* samples = nullptr;
    size_t sampleBytes = 0;

    // Chunks are word-aligned; unknown ones (JUNK, LIST, ...) are skipped.
    for (size_t pos = 12; pos + 8 <= size;)
    {
        const auto* chunk = bytes + pos;
        const auto chunkSize = (size_t) read32 (chunk + 4);
        const auto* body = chunk + 8;
        // available limits a chunk's declared size to the bytes left, so a cut-off data chunk
        // yields only the samples actually present.
        const auto available = juce::jmin (chunkSize, size - pos - 8);

        if (std::memcmp (chunk, "fmt ", 4) == 0 && available >= 16)
        {
            // The byte rate and block align at offsets 8 and 12 are skipped. A later fmt or data
            // chunk replaces an earlier one.
            format = read16 (body);
            numChannels = read16 (body + 2);
            sampleRate = (double) read32 (body + 4);
            bitsPerSample = read16 (body + 14);

            if (format == formatExtensible && available >= 26)
                format = read16 (body + 24);   // first two bytes of the sub-format GUID
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            samples = body;
            sampleBytes = available;
        }

        // An odd-sized chunk is followed by a pad byte, so a size of 5 moves pos by 8 + 5 + 1 =
        // 14.
        pos += 8 + chunkSize + (chunkSize & 1);
    }

    // This is set before the checks, so the getters report the fmt values even for a refused file.
    floatingPoint = (format == formatFloat);

    if (numChannels <= 0 || samples == nullptr)
        error = file.getFileName() + " has no fmt or no data chunk";
    else if (! ((format == formatPcm && (bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32))
                 || (floatingPoint && bitsPerSample == 32)))
        error = file.getFileName() + ": unsupported sample format " + juce::String (format)
              + " with " + juce::String (bitsPerSample) + " bits";

    if (error.isNotEmpty())
        return;

    // Stereo 24-bit gives 6 bytes per frame, so 601 data bytes make 100 frames and the partial
    // frame is dropped. Channel ch of frame i is at i*6 + ch*3.
    const auto frameBytes = (size_t) numChannels * (size_t) (bitsPerSample / 8);
    const auto numSamples = (int) (sampleBytes / frameBytes);
    audio.setSize (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            audio.setSample (ch, i, decode (samples + (size_t) i * frameBytes + (size_t) ch * (size_t) (bitsPerSample / 8),
                                            bitsPerSample, floatingPoint));
}

int WavReader::clampLength (int startSample, int numSamples) const noexcept
{
    // With 1000 samples and a start of 900, numSamples -1 gives 100, 500 gives 100 and 50 gives
    // 50; a start at or past the end gives 0.
    const auto available = juce::jmax (0, getNumSamples() - startSample);
    return numSamples < 0 ? available : juce::jmin (numSamples, available);
}

float WavReader::getPeak (int channel, int startSample, int numSamples) const
{
    const auto length = clampLength (startSample, numSamples);
    auto peak = 0.0f;

    // Not AudioBuffer::getMagnitude: a NaN must not hide behind a comparison.
    for (int i = 0; i < length; ++i)
    {
        const auto s = std::abs (audio.getSample (channel, startSample + i));
        // Once peak is infinite it stays infinite, because jmax keeps the larger value.
        peak = std::isnan (s) ? std::numeric_limits<float>::infinity() : juce::jmax (peak, s);
    }

    return peak;
}

std::vector<float> WavReader::getPeakPerChannel() const
{
    std::vector<float> peaks;

    for (int ch = 0; ch < getNumChannels(); ++ch)
        peaks.push_back (getPeak (ch));

    return peaks;
}

float WavReader::getRms (int channel, int startSample, int numSamples) const
{
    const auto length = clampLength (startSample, numSamples);
    // An empty range returns 0 without calling getRMSLevel.
    return length > 0 ? audio.getRMSLevel (channel, startSample, length) : 0.0f;
}
