#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class SoundEngine;

//==============================================================================
/** The automatable parameters that the plug-in publishes, as views of the
    engine's settings, kept in step in both directions without echo. */
class HostParameters
{
public:
    /** One host parameter and the engine setting it mirrors. */
    struct Entry
    {
        int kind = 0;                   // 0..13: which setting
        int part = 0;                   // part index for the equaliser kinds
        int band = 0;                   // 0 bass, 1 mid, 2 treble
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<int> lastValue { 0 };   // last value host and engine agreed on
        int pendingValue = 0;           // [audio] applied by the current block
        bool pending = false;           // [audio] applied but not yet committed
    };

    /** [message] Creates the parameters and adds them to the processor. */
    explicit HostParameters (juce::AudioProcessor& processor);

    /** [audio] The entry's host value as an engine integer. */
    static int readHostValue (const Entry& entry) noexcept;

    /** [message] Pushes engine values that changed to the host. */
    void updateFromEngine (const SoundEngine& engine);

    std::vector<Entry> entries;
};
