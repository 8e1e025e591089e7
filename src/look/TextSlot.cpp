/*
 * Lays out a slot's text with GlyphArrangement::addFittedText, using the same layout for drawing
 * and for measuring, so drawnTextBounds reports what drawTextSlot would paint. buttonTextSlot
 * builds a button's slot from its size, its font and its connected edges.
 */
#include "TextSlot.h"

namespace
{
    juce::GlyphArrangement arrange (const TextSlot& slot)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (slot.font, slot.text, (float) slot.area.getX(), (float) slot.area.getY(),
                              (float) slot.area.getWidth(), (float) slot.area.getHeight(),
                              slot.justification, slot.maximumLines, slot.minimumHorizontalScale);
        return glyphs;
    }
}

void drawTextSlot (juce::Graphics& g, const TextSlot& slot)
{
    // Skips the layout when there is nothing to draw or the slot lies outside the clip.
    if (slot.text.isNotEmpty() && ! slot.area.isEmpty() && g.clipRegionIntersects (slot.area))
        arrange (slot).draw (g);
}

std::optional<juce::Rectangle<float>> drawnTextBounds (const TextSlot& slot)
{
    if (slot.area.isEmpty())
        return std::nullopt;

    auto glyphs = arrange (slot);

    // The glyphs drawn must be the text's own, in order: a cut text ends in
    // the glyphs of an ellipsis instead.
    juce::String drawn, wanted;

    // Whitespace is left out of both strings, so only the visible glyphs are compared.
    for (auto c : slot.text)
        if (! juce::CharacterFunctions::isWhitespace (c))
            wanted << juce::String::charToString (c);

    juce::Array<float> baselines;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);

        if (glyph.isWhitespace())
            continue;

        drawn << juce::String::charToString (glyph.getCharacter());
        // Each distinct baseline counts as one line, so a text wrapped onto two lines fails in a
        // one-line slot.
        baselines.addIfNotAlreadyThere (glyph.getBaselineY());
    }

    if (drawn != wanted || baselines.size() > slot.maximumLines)
        return std::nullopt;

    return glyphs.getBoundingBox (0, -1, false);
}

TextSlot buttonTextSlot (juce::TextButton& button)
{
    const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());
    const auto h = button.getHeight();
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    // For example, a 24 px high, 100 px wide button with a 14 px font gives corner size 12 and
    // fontHeight 8. Its side indents are then min(8, 2 + 6) = 8, or 5 on a connected side, and its
    // yIndent is 4.
    const auto cornerSize = juce::jmin (h, button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));

    return { button.getButtonText(),
             { leftIndent, yIndent, juce::jmax (0, button.getWidth() - leftIndent - rightIndent), h - 2 * yIndent },
             font, juce::Justification::centred, 1, 0.7f };
}
