#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

//==============================================================================
/** The transport a plug-in sees during an offline render: always playing,
    at the position of the block being rendered.
*/
class OfflinePlayHead final : public juce::AudioPlayHead
{
public:
    explicit OfflinePlayHead (double rate) : sampleRate (rate) {}

    /** [render] Moves the transport to the first sample of the next block. */
    void setPosition (juce::int64 sample) noexcept   { position = sample; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto sample = position.load();
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / sampleRate);
        info.setIsPlaying (true);
        return info;
    }

private:
    const double sampleRate;
    std::atomic<juce::int64> position { 0 };
};
