/*
 * Draws a clickable LCD box that shows the current choice upper-cased beside an arrow, and passes
 * a click that was not a drag to the owner's onClick. setText and setDimmed repaint only on a real
 * change. Entering and leaving always repaint, because drawLcdBox is given the hover state.
 */
#include "LcdSelector.h"

#include "look/LcdBox.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"

LcdSelector::LcdSelector (float fontHeight_)
    : fontHeight (fontHeight_)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LcdSelector::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void LcdSelector::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

// Entering and leaving change the outline.
void LcdSelector::mouseEnter (const juce::MouseEvent&)     { repaint(); }
void LcdSelector::mouseExit (const juce::MouseEvent&)      { repaint(); }

void LcdSelector::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag is not a click, and with no onClick set the click does nothing.
    if (! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick();
}

void LcdSelector::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (drawLcdBox (g, palette, getLocalBounds(), isMouseOver(), dimmed));
    g.setFont (LookFonts::monospaced (fontHeight));
    // The text starts 10 px in and stops 22 px before the right edge, clear of the arrow; at a
    // width of 32 or less no text shows.
    g.drawText (text.toUpperCase(), juce::Rectangle<int> (10, 0, juce::jmax (w - 32, 0), h),
                juce::Justification::centredLeft, true);

    drawLcdArrow (g, palette, getLocalBounds(), 18);
}
