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

    struct Piece { juce::String number, label; juce::Rectangle<int> numberArea, labelArea; };

    // A count and its label, cut from the right of the free area: the number,
    // a gap, then the label to its left. The display is filled from the right.
    Piece cutPiece (juce::Rectangle<int>& free, const juce::String& label, int value)
    {
        Piece piece { juce::String (value), label, {}, {} };
        piece.numberArea = takeRight (free, widthOf (countFont(), piece.number) + 2);
        takeRight (free, 6);
        piece.labelArea = takeRight (free, widthOf (labelFont(), label) + 2);
        return piece;
    }

    // The peak's piece on the right, then the middle dot between 8 px gaps;
    // returns the dot's area and leaves the voices' side in free.
    juce::Rectangle<int> cutPeakAndDot (juce::Rectangle<int>& free, int peak, Piece& peakPiece)
    {
        peakPiece = cutPiece (free, Lang::translate ("PEAK"), peak);
        takeRight (free, 8);
        const auto dot = takeRight (free, 8);
        takeRight (free, 8);
        return dot;
    }

    void drawPiece (juce::Graphics& g, const Piece& piece, juce::Colour accent)
    {
        g.setColour (accent);
        g.setFont (countFont());
        g.drawText (piece.number, piece.numberArea, juce::Justification::centredRight, true);

        g.setColour (LookColours::textDim);
        g.setFont (labelFont());
        g.drawText (piece.label, piece.labelArea, juce::Justification::centredRight, true);
    }
}

void VoiceDisplay::paint (juce::Graphics& g)
{
    const auto accent = paletteOf (*this).accent;
    auto free = getLocalBounds();
    Piece peakPiece;
    const auto dot = cutPeakAndDot (free, peak, peakPiece);

    drawPiece (g, peakPiece, accent);
    g.setColour (LookColours::textDim);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")), dot, juce::Justification::centred, true);
    drawPiece (g, cutPiece (free, Lang::translate ("VOICES"), voices), accent);
}

void VoiceDisplay::setCounts (int newVoices, int newPeak)
{
    if (newPeak != peak)
    {
        voices = newVoices;
        peak = newPeak;
        repaint();
    }
    else if (newVoices != voices)
    {
        // Only the voice count and its label, left of the dot, move.
        voices = newVoices;
        auto free = getLocalBounds();
        Piece peakPiece;
        cutPeakAndDot (free, peak, peakPiece);
        repaint (0, 0, free.getRight(), getHeight());
    }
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
