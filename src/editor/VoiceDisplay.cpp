#include "VoiceDisplay.h"

#include "lang/Lang.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"

namespace
{
    // Built where used: a font kept in a static would outlive the
    // framework's typeface cache when the library is unloaded.
    juce::Font countFont()  { return LookFonts::monospaced (14.0f); }
    juce::Font labelFont()  { return LookFonts::regular (11.5f); }

    int widthOf (const juce::Font& font, const juce::String& text)
    {
        return juce::roundToInt (font.getStringWidthFloat (text));
    }

    // Cuts up to `width` pixels off the right of the free area.
    juce::Rectangle<int> takeRight (juce::Rectangle<int>& free, int width)
    {
        return free.removeFromRight (juce::jmin (width, free.getWidth()));
    }

    // The number in the accent colour, a gap, then its label dimmed to its
    // left: the display is filled from the right.
    void drawPiece (juce::Graphics& g, juce::Rectangle<int>& free, const juce::String& label,
                    int value, juce::Colour accent)
    {
        const auto number = juce::String (value);
        g.setColour (accent);
        g.setFont (countFont());
        g.drawText (number, takeRight (free, widthOf (countFont(), number) + 2),
                    juce::Justification::centredRight, true);

        takeRight (free, 6);

        g.setColour (LookColours::textDim);
        g.setFont (labelFont());
        g.drawText (label, takeRight (free, widthOf (labelFont(), label) + 2),
                    juce::Justification::centredRight, true);
    }
}

void VoiceDisplay::paint (juce::Graphics& g)
{
    const auto accent = paletteOf (*this).accent;
    auto free = getLocalBounds();

    drawPiece (g, free, Lang::translate ("PEAK"), peak, accent);
    takeRight (free, 8);
    g.setColour (LookColours::textDim);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")), takeRight (free, 8),
                juce::Justification::centred, true);
    takeRight (free, 8);
    drawPiece (g, free, Lang::translate ("VOICES"), voices, accent);
}

void VoiceDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

int VoiceDisplay::widthForTwoCounts()
{
    return 2 * widthOf (countFont(), "888")
         + widthOf (labelFont(), Lang::translate ("PEAK"))
         + widthOf (labelFont(), Lang::translate ("VOICES"))
         + 44;
}
