/*
 * Draws the row's instrument name in an LCD box and opens the instrument menu on a press, reading
 * the part index, state, program names and group sender from the owning PartRow. The setters
 * repaint only on a change, so they can be called on every refresh.
 */
#include "editor/PartRowInstrumentDisplay.h"

#include "look/LcdBox.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"

PartRow::InstrumentDisplay::InstrumentDisplay (PartRow& owner_)
    : owner (owner_)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PartRow::InstrumentDisplay::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void PartRow::InstrumentDisplay::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

// paint draws the box differently under the mouse, so entering and leaving repaint it.
void PartRow::InstrumentDisplay::mouseEnter (const juce::MouseEvent&)  { repaint(); }
void PartRow::InstrumentDisplay::mouseExit (const juce::MouseEvent&)   { repaint(); }

void PartRow::InstrumentDisplay::mouseDown (const juce::MouseEvent&)
{
    // The menu is built from the row's state as its last update() left it.
    PartRow::showInstrumentMenu (*this, owner.index, owner.state, owner.programName, owner.sendGroup);
}

void PartRow::InstrumentDisplay::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const auto w = getWidth(), h = getHeight();

    g.setColour (drawLcdBox (g, palette, getLocalBounds(), isMouseOver(), dimmed));
    g.setFont (LookFonts::monospaced (13.5f));
    // The text starts 8 px in and leaves the right 20 px for the arrow; jmax keeps the width at 0
    // in a box narrower than 28 px.
    g.drawText (text.toUpperCase(), juce::Rectangle<int> (8, 0, juce::jmax (w - 28, 0), h),
                juce::Justification::centredLeft, true);

    drawLcdArrow (g, palette, getLocalBounds(), 16);
}
