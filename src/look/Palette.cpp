/*
 * Builds a display colour's palette. The accent comes from the displayColours table, the two LCD
 * colours are black mixed towards the accent, and the six greys are fixed constants leaned
 * slightly towards it.
 */
#include "Palette.h"

#include "DisplayColours.h"

Palette makePalette (int displayColourIndex)
{
    // An out-of-range index is clamped, so -1 gives entry 0 and a too-large index gives the
    // table's last entry.
    const auto index = juce::jlimit (0, (int) displayColours.size() - 1, displayColourIndex);
    const juce::Colour accent (displayColours[(size_t) index].argb);
    const juce::Colour black (0xFF000000);

    // The greys of the other colours lean a little towards their accent;
    // amber's are the plain constants.
    const auto lean = index == 0 ? 0.0f : 0.025f;
    const auto grey = [&] (juce::uint32 argb) { return juce::Colour (argb).interpolatedWith (accent, lean); };

    Palette p;
    p.accent     = accent;
    p.lcdFill    = black.interpolatedWith (accent, 0.14f);
    p.lcdOutline = black.interpolatedWith (accent, 0.29f);
    p.background = grey (0xFF17181A);
    p.rowFill    = grey (0xFF1E1F22);
    p.rowFillAlt = grey (0xFF222326);
    p.outline    = grey (0xFF34353A);
    p.buttonFill = grey (0xFF2C2D31);
    p.trackFill  = grey (0xFF111214);
    return p;
}
