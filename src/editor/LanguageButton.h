#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The code of the UI language ("EN", "FR", ...) in a small LCD box with a
    down arrow; a click opens the language menu. */
class LanguageButton  : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    LanguageButton();
    ~LanguageButton() override = default;

    void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
    void mouseExit (const juce::MouseEvent&) override   { repaint(); }
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageButton)
};
