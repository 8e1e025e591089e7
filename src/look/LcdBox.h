#pragma once

#include "Palette.h"

#include <juce_graphics/juce_graphics.h>

//==============================================================================
// The LCD box that selectors and the part rows' displays share, so that they
// answer the mouse and show a silenced part alike.

/** [message] Fills the bounds with the LCD fill in a box with rounded
    corners, outlined in the accent while the mouse is over it. Returns the
    colour of the box's text: the accent, faded when dimmed. */
juce::Colour drawLcdBox (juce::Graphics&, const Palette&, juce::Rectangle<int> bounds,
                         bool mouseOver, bool dimmed);

/** [message] The box's small down arrow, centred in the rightmost
    slotWidth pixels of the bounds. */
void drawLcdArrow (juce::Graphics&, const Palette&, juce::Rectangle<int> bounds, int slotWidth);
