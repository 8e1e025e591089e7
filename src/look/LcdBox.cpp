/*
 * Paints the LCD box and its drop-down arrow in the palette's colours. drawLcdBox fills and
 * outlines the given bounds and returns the colour the caller should draw the box's text in.
 * drawLcdArrow paints a small triangle inside the same kind of bounds. Both take every colour from
 * the Palette passed in and keep no state of their own.
 */
#include "LcdBox.h"

namespace
{
    constexpr juce::uint8 hoverAlpha = 0x99;
    constexpr juce::uint8 dimmedAlpha = 0x4C;
    constexpr float cornerSize = 3.0f;
}

juce::Colour drawLcdBox (juce::Graphics& g, const Palette& palette, juce::Rectangle<int> bounds,
                         bool mouseOver, bool dimmed)
{
    // Half a pixel in, so the 1 px outline falls on whole pixels.
    const auto box = bounds.toFloat().reduced (0.5f);
    g.setColour (palette.lcdFill);
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (mouseOver ? palette.accent.withAlpha (hoverAlpha) : palette.lcdOutline);
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    return dimmed ? palette.accent.withAlpha (dimmedAlpha) : palette.accent;
}

void drawLcdArrow (juce::Graphics& g, const Palette& palette, juce::Rectangle<int> bounds, int slotWidth)
{
    // m is the slot width, capped at the bounds width; the 7 by 4 px triangle is centred in it, so
    // bounds at x 0 and 100 wide with slotWidth 20 put x0 at 100 - 20 + 6.5 = 86.5.
    const auto m = (float) juce::jmin (bounds.getWidth(), slotWidth);
    const auto x0 = (float) bounds.getRight() - m + (m - 7.0f) / 2.0f;
    const auto y0 = (float) bounds.getY() + ((float) bounds.getHeight() - 4.0f) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x0, y0, x0 + 7.0f, y0, x0 + 3.5f, y0 + 4.0f);
    g.setColour (palette.accent.withAlpha (hoverAlpha));
    g.fillPath (arrow);
}
