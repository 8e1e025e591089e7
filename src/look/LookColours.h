#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The colours that stay the same for every display colour, used beside the
    Palette by the look and the widgets. */
namespace LookColours
{
    inline const juce::Colour textLight { 0xFFE6E6E6 };   // normal text, knob pointers, popup-menu text
    inline const juce::Colour textDim   { 0xFF8A8B90 };   // captions, dim text, popup-menu headers
    inline const juce::Colour textDark  { 0xFF1B1C1E };   // text on accent-coloured fills
    inline const juce::Colour popupFill { 0xFF26272B };   // popup menus, value bubbles, tooltips
}
