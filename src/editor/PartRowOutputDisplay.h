#pragma once

#include "editor/PartRow.h"

//==============================================================================
/** The row's LCD box with the part's output number 1..4; a click opens the
    output menu. Dimmed while the part is silenced. */
class PartRow::OutputDisplay  : public juce::Component,
                                public juce::SettableTooltipClient
{
public:
    explicit OutputDisplay (PartRow& owner);

    /** [message] Stores the output 0..3; repaints only when it changed. */
    void setOutput (int newOutput);

    /** [message] Stores the flag; repaints only when it changed. */
    void setDimmed (bool shouldBeDimmed);

    int getOutput() const noexcept                  { return output; }
    bool isDimmed() const noexcept                  { return dimmed; }

    /** [message] The output menu: four outputs, the current one ticked. */
    juce::PopupMenu makeMenu() const;

    /** [message] What a menu result does: result 1..4 asks the owner's
        onOutputChange for output result - 1; 0 (dismissed) does nothing.
        The display keeps its number until the engine reports the change. */
    void chooseOutput (int result);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    PartRow& owner;
    int output = 0;
    bool dimmed = false;
};
