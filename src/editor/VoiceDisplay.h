#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** The header's "VOICES 12 · PEAK 40": voices sounding now and the highest
    count since the last reset. The panel hands it the two counts at every
    refresh; a double-click asks for the peak to be reset. */
class VoiceDisplay  : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    VoiceDisplay() = default;
    ~VoiceDisplay() override = default;

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** [message] Stores the two counts and repaints what they change: the
        whole display for a new peak, only the voice count's side of the dot
        for a new voice count, nothing for the same counts. */
    void setCounts (int voices, int peak);

    /** [message] Width for two three-digit counts with the current labels. */
    static int widthForTwoCounts();

    std::function<void()> onDoubleClick;
    int voices = 0;
    int peak = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceDisplay)
};
