#pragma once

#include "editor/PartRow.h"

//==============================================================================
/** The row's LCD box with the instrument's name; a click opens the instrument
    menu. Dimmed while the part is silenced. */
class PartRow::InstrumentDisplay  : public juce::Component
{
public:
    explicit InstrumentDisplay (PartRow& owner);

    /** [message] Stores the name; repaints only when it changed. */
    void setText (const juce::String& newText);

    /** [message] Stores the flag; repaints only when it changed. */
    void setDimmed (bool shouldBeDimmed);

    const juce::String& getText() const noexcept    { return text; }
    bool isDimmed() const noexcept                  { return dimmed; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    PartRow& owner;
    juce::String text;
    bool dimmed = false;
};
