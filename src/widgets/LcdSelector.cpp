#include "LcdSelector.h"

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
    if (! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick();
}

void LcdSelector::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const auto w = getWidth();
    const auto h = getHeight();

    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (palette.lcdFill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (isMouseOver (false) ? palette.accent.withAlpha ((juce::uint8) 0x99) : palette.lcdOutline);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    g.setColour (dimmed ? palette.accent.withAlpha ((juce::uint8) 0x4C) : palette.accent);
    g.setFont (LookFonts::monospaced (fontHeight));
    g.drawText (text.toUpperCase(), juce::Rectangle<int> (10, 0, juce::jmax (w - 32, 0), h),
                juce::Justification::centredLeft, true);

    // The arrow, centred in the rightmost 18 px.
    const auto m = (float) juce::jmin (w, 18);
    const auto x0 = (float) w - m + (m - 7.0f) / 2.0f;
    const auto y0 = ((float) h - 4.0f) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x0, y0, x0 + 7.0f, y0, x0 + 3.5f, y0 + 4.0f);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x99));
    g.fillPath (arrow);
}
