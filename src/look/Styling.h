#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// Components that carry colours of their own wear the palette's colours from
// the moment they are styled; the mark they receive lets restyleChildren
// colour them again when the display colour changes.

/** [message] An on/off toggle: a grey button with dim text when off, filled
    with the accent and dark text when on. Marks the button "accentButton". */
void styleAccentButton (juce::TextButton&);

/** [message] A list in LCD colours with an accent scroll-bar thumb. Marks
    the list "lcdList". */
void styleLcdList (juce::ListBox&);

/** [message] Styles again every marked button and list below the parent,
    depth first, with the palette now in effect for each. Colours set in any
    other way are left alone. */
void restyleChildren (juce::Component& parent);

/** [message] The width of a text button that fits both its own text and
    otherText in the look's text-button font for that height, with 12 px on
    either side, and at least minimumWidth. Callers pass the label of the
    button's other state, so the button does not change width with it. */
int textButtonWidth (juce::TextButton&, int height, int minimumWidth, const juce::String& otherText);
