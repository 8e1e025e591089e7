#pragma once

#include "ValueEntry.h"
#include "look/TextSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A rotary knob with a caption above and an LCD value box below. The value
    can also be typed: double-click the value box, or right-click the knob
    without moving it, and type the value in any form the knob displays.
    Message thread only. */
class LcdKnob : public juce::Component
{
public:
    /** The knob covers 0..127 in steps of 1 until the owner sets the slider's
        range; the formatter gives the value's display text. */
    LcdKnob (const juce::String& title, std::function<juce::String (int)> formatter);
    ~LcdKnob() override;

    /** Called with the new value whenever it changes through the slider: a
        drag, a typed entry or the double-click return. Never by setValue. */
    std::function<void (int)> onChange;

    /** [message] Shows a value from the engine without calling onChange. A
        value that the user is dragging is never overwritten. Repaints the
        value box only when its text changes. */
    void setValue (int value);

    /** [message] A dimmed knob (a switched-off effect) is drawn faded; it
        still works and sends. */
    void setDimmed (bool);
    bool isDimmed() const noexcept                    { return dimmed; }

    /** [message] A bipolar knob draws its value arc from the middle of its
        travel. */
    void setBipolar (bool);

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The value bubble follows the knob into the editor's bubble layer. */
    void parentHierarchyChanged() override;

    /** The rotary control itself; owners set its range and double-click
        return value directly. */
    juce::Slider slider;

    /** Hidden until a value is typed. */
    ValueEntry entry;

    juce::Rectangle<int> getTitleArea() const noexcept    { return titleArea; }

    /** [message] The caption as paint draws it, in the knob's coordinates. */
    TextSlot captionSlot() const;
    juce::Rectangle<int> getValueArea() const noexcept    { return valueArea; }

private:
    const juce::String title;
    const std::function<juce::String (int)> formatter;
    juce::Rectangle<int> titleArea, valueArea;
    juce::String shownValueText;      // the value box's text as last repainted
    bool dimmed = false;

    int currentValue() const;
    juce::String valueText() const;
    void applyTypedValue (const juce::String& text);
    void repaintValueIfChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LcdKnob)
};
