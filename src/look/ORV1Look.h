#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The editor's look: dark greys with the accent of the current display
    colour. The editor owns one and sets it on its top-level component, so
    every component inside finds it through its parents (paletteOf). It draws
    button backgrounds, rotary knobs and bar sliders itself and leaves the
    rest to LookAndFeel_V4's dark scheme. Message thread only. */
class ORV1Look : public juce::LookAndFeel_V4
{
public:
    ORV1Look();

    /** [message] Clamps the index to 0..3, takes its palette and sets the
        framework colour ids from it. Repaints nothing and touches no
        component: whoever changes the colour of a live editor follows with
        restyleChildren, sendLookAndFeelChange and a repaint. */
    void setDisplayColour (int index);

    int getDisplayColour() const noexcept             { return displayColour; }

    /** The height of a popup menu item that shows the font at its full
        height. */
    static int popupMenuItemHeight (const juce::Font&);
    const Palette& getPalette() const noexcept        { return palette; }

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The text in its buttonTextSlot: one line, squeezed or cut when too
        wide, never wrapped. */
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Default typeface, bold, at 0.62 of the button height, at most 14. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** Default typeface, regular, 14. */
    juce::Font getPopupMenuFont() override;

    /** Items as tall as the menu font needs to be drawn at its full height:
        LookAndFeel_V4 draws an item's text at most (height - 2) / 1.3 high,
        so the items are 1.3 times the font's height plus 2, rounded up.
        Separators as LookAndFeel_V4 makes them. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** As LookAndFeel_V4 draws an item, except that an item whose text
        starts with spaces keeps them as an indent (the framework's text
        fitting would trim them), so a variation stands under its program. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    /** The bar style draws a thin rounded track with the slider's own track
        colour as its value, and nothing around it; the other styles are
        LookAndFeel_V4's. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** Track arc, value arc (from the middle of the travel when the slider
        is marked "bipolar"), knob body and pointer. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

private:
    int displayColour = 0;
    Palette palette = makePalette (0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORV1Look)
};
