#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The field in which a control's value is typed. Its owner adds it as a
    hidden child and opens it over the value with beginEdit; Return or a loss
    of keyboard focus commits (onCommit runs once per entry), Escape cancels.
    At most 16 characters. Message thread only. */
class ValueEntry : public juce::TextEditor
{
public:
    ValueEntry();

    /** Called with the whole typed text when an entry is confirmed. */
    std::function<void (const juce::String&)> onCommit;

    /** [message] Shows the entry in LCD colours over the area (parent
        coordinates) holding the text, and takes the keyboard focus, which
        selects the whole text so typing replaces it. */
    void beginEdit (juce::Rectangle<int> area, const juce::String& text);

private:
    void commit();
    void cancel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntry)
};
