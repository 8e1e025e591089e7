/*
 * Draws the language code of the current UI language in an LCD-style box with a small arrow and
 * opens the language menu on a click. Hovering changes the outline colour; the mouseEnter and
 * mouseExit overrides only trigger the repaint that shows it.
 */
#include "LanguageButton.h"

#include "editor/LanguageMenu.h"
#include "lang/Lang.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"

LanguageButton::LanguageButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (Lang::translate ("Language"));
}

void LanguageButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that turns into a drag and ends here does not open the menu.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    LanguageMenu::show (*this);
}

void LanguageButton::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const auto accent = palette.accent;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (palette.lcdFill);
    g.fillRoundedRectangle (box, 3.0f);

    // The outline takes the accent colour, partly transparent, while the mouse is over the button.
    g.setColour (isMouseOver() ? accent.withAlpha ((juce::uint8) 0x99) : palette.lcdOutline);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // Clamped so the index into the six language codes stays in range whatever currentLanguage
    // returns.
    const int language = juce::jlimit (0, 5, Lang::currentLanguage());
    g.setColour (accent);
    g.setFont (LookFonts::monospaced (11.5f));
    // The text box starts 3 from the left and stops 10 short of the right edge, leaving room for
    // the arrow.
    g.drawText (juce::String (Lang::languageCodes[(size_t) language]).toUpperCase(),
                juce::Rectangle<float> (3.0f, 0.0f, juce::jmax (juce::jmax (w - 3.0f, 0.0f) - 10.0f, 0.0f), h),
                juce::Justification::centred, true);

    const float m = juce::jmin (w, 12.0f);
    // The 5-wide, 3-high arrow is centred in the right-most 12 pixels (fewer on a narrower button)
    // and moved 1 left. Example: width 40 gives x = 28 + 3.5 - 1 = 30.5.
    const float x = (w - m) + (m - 5.0f) / 2.0f - 1.0f;
    const float y = (h - 3.0f) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x, y, x + 5.0f, y, x + 2.5f, y + 3.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.fillPath (arrow);
}
