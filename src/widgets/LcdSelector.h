#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** An LCD box that shows the current choice, upper-cased, with a down arrow,
    and calls onClick when clicked (the owner opens its menu). Refreshes may
    set the same text and dim state 30 times a second: it repaints only when
    one of them changes. Message thread only. */
class LcdSelector : public juce::Component
{
public:
    /** The height of the monospaced font of the text. */
    explicit LcdSelector (float fontHeight);

    /** Called on a click (any mouse button) that was not a drag. */
    std::function<void()> onClick;

    /** [message] Repaints only when the text differs from the shown one. */
    void setText (const juce::String&);
    const juce::String& getText() const noexcept      { return text; }

    /** [message] A dimmed selector shows its text faintly (a switched-off
        effect); it still works. Repaints only on a change. */
    void setDimmed (bool);
    bool isDimmed() const noexcept                    { return dimmed; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::String text;
    const float fontHeight;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LcdSelector)
};
