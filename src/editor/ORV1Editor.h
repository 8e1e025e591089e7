#pragma once

#include "lang/Lang.h"
#include "look/ORV1Look.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ORV1Processor;

//==============================================================================
/** The plug-in's editor window.

    Holds one Panel at the fixed design size and shows it scaled by a uniform
    transform, so the host can size the window between 0.75 and 2.0 times the
    design size without the panel ever being laid out again. A 33 ms timer
    pulls the live state into the panel; a change of UI language replaces the
    panel with a new one in the new language, on the same page and part.
    Everything here runs on the message thread.
*/
class ORV1Editor  : public juce::AudioProcessorEditor,
                    private juce::Timer,
                    public Lang::Listener
{
public:
    class Panel;

    static constexpr int designWidth = 760;
    static constexpr int designHeight = 560;
    static constexpr double minimumScale = 0.75;
    static constexpr double maximumScale = 2.0;
    static constexpr int refreshMilliseconds = 33;
    static constexpr int tooltipDelayMilliseconds = 600;

    /** [message] Called only by ORV1Processor::createEditor. Opens at the
        processor's scale and display colour. */
    explicit ORV1Editor (ORV1Processor&);

    /** [message] */
    ~ORV1Editor() override;

    /** [message] Sizes the window for a scale, clamped to 0.75..2.0. */
    void setScale (double scale);

    /** [message] Recolours the whole editor with display colour 0..3
        (out-of-range indices are clamped by the look). */
    void setDisplayColour (int index);

    void paint (juce::Graphics&) override;

    /** [message] Scales the panel to the window's width and stores the scale
        in the processor. */
    void resized() override;

    /** [message] Posts the panel's rebuild; nothing happens inside the
        notification itself, which comes from a menu inside the old panel. */
    void languageChanged() override;

    /** [message] The panel now shown (a language change replaces it). */
    Panel& getPanel() noexcept                          { return *panel; }
    ORV1Look& getLook() noexcept                        { return look; }

private:
    void timerCallback() override;
    void rebuildPanel();
    void scalePanelToWidth();

    ORV1Processor& processor;
    ORV1Look look;
    std::unique_ptr<Panel> panel;
    juce::TooltipWindow tooltipWindow { this, tooltipDelayMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORV1Editor)
};
