#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The nine colours of one display colour. Every widget asks for them at
    paint time (paletteOf), so a change of display colour shows at the next
    repaint. All opaque. */
struct Palette
{
    juce::Colour accent;        // values, highlights, LCD text, value arcs
    juce::Colour lcdFill;       // fill of LCD boxes and lists
    juce::Colour lcdOutline;    // outline of LCD boxes and lists
    juce::Colour background;    // window and panel background
    juce::Colour rowFill;       // even part rows, group boxes
    juce::Colour rowFillAlt;    // odd part rows
    juce::Colour outline;       // outlines and separator lines
    juce::Colour buttonFill;    // text buttons, knob bodies
    juce::Colour trackFill;     // slider and knob tracks
};

/** [any] The palette of a display colour; the index is clamped to 0..3. */
Palette makePalette (int displayColourIndex);
