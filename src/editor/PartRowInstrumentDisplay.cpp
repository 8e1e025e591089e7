#include "editor/PartRowInstrumentDisplay.h"

#include "look/LookFonts.h"
#include "look/PaletteOf.h"

namespace
{
    constexpr juce::uint8 hoverAlpha = 0x99;
    constexpr juce::uint8 dimmedAlpha = 0x4C;
}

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

void PartRow::InstrumentDisplay::mouseEnter (const juce::MouseEvent&)  { repaint(); }
void PartRow::InstrumentDisplay::mouseExit (const juce::MouseEvent&)   { repaint(); }

void PartRow::InstrumentDisplay::mouseDown (const juce::MouseEvent&)
{
    PartRow::showInstrumentMenu (*this, owner.index, owner.state, owner.programName, owner.send);
}

void PartRow::InstrumentDisplay::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const auto accent = palette.accent;
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    const auto w = getWidth(), h = getHeight();

    g.setColour (palette.lcdFill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (isMouseOver() ? accent.withAlpha (hoverAlpha) : palette.lcdOutline);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    g.setColour (dimmed ? accent.withAlpha (dimmedAlpha) : accent);
    g.setFont (LookFonts::monospaced (13.5f));
    g.drawText (text.toUpperCase(), juce::Rectangle<int> (8, 0, juce::jmax (w - 28, 0), h),
                juce::Justification::centredLeft, true);

    const auto m = (float) juce::jmin (w, 16);
    const auto x0 = (float) w - m + (m - 7.0f) / 2.0f;
    const auto y0 = ((float) h - 4.0f) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x0, y0, x0 + 7.0f, y0, x0 + 3.5f, y0 + 4.0f);
    g.setColour (accent.withAlpha (hoverAlpha));
    g.fillPath (arrow);
}
