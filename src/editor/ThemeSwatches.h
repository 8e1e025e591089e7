#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** The four display colours as round swatches: the current one drawn as a
    smaller disc inside a ring. Releasing the mouse on another colour calls
    `onChange` with its index; the panel changes the colour. */
class ThemeSwatches  : public juce::Component,
                       public juce::TooltipClient
{
public:
    ThemeSwatches();
    ~ThemeSwatches() override = default;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    /** [message] The swatch 0..3 under a point of the component, or -1. The
        hit areas, 19 x 17, touch each other. */
    int swatchAt (juce::Point<int>) const noexcept;

    /** [message] The tooltip over a point: the name of the colour whose hit
        area holds it, empty elsewhere. */
    juce::String tooltipAt (juce::Point<int>) const;

    /** [message] The display colour of the look in effect; 0 outside an
        editor. */
    int currentColour() const;

    std::function<void (int)> onChange;

private:
    int swatchTop() const noexcept      { return (getHeight() - swatchSize) / 2; }

    static constexpr int swatchSize = 13;
    static constexpr int swatchPitch = 19;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeSwatches)
};
