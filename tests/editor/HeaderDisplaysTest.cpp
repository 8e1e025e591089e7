/*
 * Checks the editor's header widgets: the theme swatches' hit areas, tooltips and release
 * handling, the voice display's drawing, double-click and partial repaints, and the language
 * button and menu. Pixel checks take a snapshot and let inkOfColumn classify each column as
 * accent, dim text or empty by colour distance; stretches then merges the columns into
 * left-to-right runs, so a drawn label can be compared with an expected order of inks. releaseAt
 * builds a mouse event by hand, so handlers are called directly without a window.
 */
#include "EditorTestSupport.h"

#include "editor/LanguageMenu.h"
#include "lang/Lang.h"
#include "look/DisplayColours.h"
#include "look/LookColours.h"
#include "look/ORV1Look.h"
#include "look/PaletteOf.h"
#include "widgets/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace
{
    // The event has c as both event and originating component, the mouse-down at the same point,
    // one click, and the given dragged flag.
    juce::MouseEvent releaseAt (juce::Component& c, juce::Point<int> p, bool dragged = false)
    {
        const auto pos = p.toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), pos, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, dragged };
    }

    // none marks a column with no opaque enough pixel.
    enum class Ink { none, accent, dim };

    // Which of the two inks a column of the image carries.
    Ink inkOfColumn (const juce::Image& image, int x, juce::Colour accent)
    {
        Ink ink = Ink::none;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto c = image.getPixelAt (x, y);

            // Pixels below this alpha are faint anti-aliased fringe and are ignored, so a glyph's
            // edge does not decide a column.
            if (c.getAlpha() < 0x60)
                continue;

            // Unpremultiplied, an edge pixel keeps its ink's colour.
            auto distance = [c] (juce::Colour ink) { return std::abs (c.getRed() - ink.getRed())
                                                          + std::abs (c.getGreen() - ink.getGreen())
                                                          + std::abs (c.getBlue() - ink.getBlue()); };

            // Accent wins at once: a column with a dim pixel above an accent one returns accent.
            if (distance (accent) < 30)
                return Ink::accent;

            // Dim is only remembered, since an accent pixel lower in the column still overrides
            // it.
            if (distance (LookColours::textDim) < 30)
                ink = Ink::dim;
        }

        return ink;
    }

    // The inked stretches of the image from left to right; gaps of fewer
    // than `join` empty columns (between letters) do not split a stretch.
    std::vector<Ink> stretches (const juce::Image& image, juce::Colour accent, int join)
    {
        std::vector<Ink> out;
        // Starting at join means the first inked column always opens a stretch.
        int gap = join;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto ink = inkOfColumn (image, x, accent);

            if (ink == Ink::none)
            {
                ++gap;
                continue;
            }

            // With join 5, dim columns separated by 3 empty ones stay one stretch, by 5 empty ones
            // become two; a change of ink always starts a new stretch.
            if (gap >= join || out.empty() || out.back() != ink)
                out.push_back (ink);

            gap = 0;
        }

        return out;
    }
}

TEST (ThemeSwatches, HitAreasTouchAndCoverTheStrip)
{
    ThemeSwatches swatches;
    swatches.setBounds (0, 0, 70, 15);

    struct Case { int x, y, swatch; };
    // On a 70 px strip the four areas touch (15 is swatch 0, 16 is swatch 1), reach 3 px past both
    // ends and 1 px above, include row 15 and return -1 outside.
    const Case cases[] = {
        { -3, 5, 0 }, { 15, 5, 0 }, { 16, 5, 1 }, { 34, 5, 1 }, { 35, 5, 2 },
        { 69, 5, 3 }, { 72, 5, 3 }, { 73, 5, -1 }, { -4, 5, -1 },
        { 5, -1, 0 }, { 5, -2, -1 }, { 5, 15, 0 }, { 5, 16, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (swatches.swatchAt ({ c.x, c.y }), c.swatch) << c.x << ", " << c.y;
}

TEST (ThemeSwatches, TooltipNamesTheColourUnderTheMouseInTheUiLanguage)
{
    ThemeSwatches swatches;
    swatches.setBounds (0, 0, 70, 15);

    ScopedLanguage french (1);
    // Between the green and blue discs the green tooltip holds up to x 34.
    EXPECT_EQ (swatches.tooltipAt ({ 34, 7 }), juce::String::fromUTF8 ("Couleur des afficheurs : Vert"));
    EXPECT_EQ (swatches.tooltipAt ({ 35, 7 }), juce::String::fromUTF8 ("Couleur des afficheurs : Bleu"));
    // x 74 is beyond the strip's 3 px margin, so there is no tooltip.
    EXPECT_EQ (swatches.tooltipAt ({ 74, 7 }), juce::String());

    ScopedLanguage english (0);
    EXPECT_EQ (swatches.tooltipAt ({ 60, 7 }), "Display colour: Violet");
}

TEST (ThemeSwatches, ReleaseOnAnotherColourAsksForIt)
{
    // The second argument picks colour 1, green, as the current display colour.
    OpenEditor open (1.0, 1);   // green
    auto& swatches = open.panel().swatches;
    std::vector<int> asked;
    swatches.onChange = [&asked] (int c) { asked.push_back (c); };

    // Releasing on the colour already shown does not call onChange.
    swatches.mouseUp (releaseAt (swatches, { 24, 7 }));     // green: already shown
    swatches.mouseUp (releaseAt (swatches, { 74, 7 }));     // outside every swatch
    swatches.mouseUp (releaseAt (swatches, { 4, 7 }));      // amber
    swatches.mouseUp (releaseAt (swatches, { 60, 7 }, true));   // violet, after a drag: still a choice

    // Only amber (0) and violet (3) were asked; the drag did not stop the violet choice.
    EXPECT_EQ (asked, (std::vector<int> { 0, 3 }));

    swatches.onChange = nullptr;
    swatches.mouseUp (releaseAt (swatches, { 4, 7 }));      // no function: nothing, no crash
    // A ThemeSwatches created alone reports colour 0.
    EXPECT_EQ (ThemeSwatches().currentColour(), 0) << "outside an editor amber is current";
}

TEST (VoiceDisplay, CountsAndLabelsFromTheRight)
{
    for (const int language : { 0, 1 })
    {
        SCOPED_TRACE (language);
        ScopedLanguage scoped (language);
        ORV1Look look;
        look.setDisplayColour (2);
        VoiceDisplay display;
        display.setLookAndFeel (&look);
        // The width just fits two counts, so the right edge check below sees the padding after the
        // peak.
        display.setBounds (0, 0, VoiceDisplay::widthForTwoCounts(), 44);
        display.voices = 12;
        display.peak = 40;

        auto image = snapshot (display);
        writeSnapshot (image, "voice-display-" + juce::String (Lang::languageCodes[(size_t) language]));

        // "VOICES" dim, "12" accent, "·" dim, "PEAK" dim, "40" accent; the
        // dot and "PEAK" are 8 pixels apart, the letters of a word closer.
        const auto accent = juce::Colour (paletteOf (display).accent);
        // Join 5 keeps a word's letters together but splits the dot from "PEAK", which are 8 px
        // apart.
        EXPECT_EQ (stretches (image, accent, 5), (std::vector<Ink> { Ink::dim, Ink::accent, Ink::dim, Ink::dim, Ink::accent }));
        EXPECT_EQ (inkOfColumn (image, image.getWidth() - 1, accent), Ink::none) << "the number ends 2 px in";
        display.setLookAndFeel (nullptr);
    }
}

TEST (VoiceDisplay, DoubleClickAsksForThePeakReset)
{
    OpenEditor open;
    auto& engine = open.harness.engine();
    engine.voicePeak.store (33);

    open.panel().voiceDisplay.mouseDoubleClick (releaseAt (open.panel().voiceDisplay, { 10, 10 }));
    // The double-click sets the engine's peak from 33 back to 0.
    EXPECT_EQ (engine.voicePeak.load(), 0);

    VoiceDisplay alone;
    // A display with no handler must take the double-click without crashing.
    alone.mouseDoubleClick (releaseAt (alone, { 1, 1 }));  // no function set: nothing happens
}

TEST (LanguageButton, ShowsTheCodeOfTheLanguage)
{
    for (int language = 0; language < 6; ++language)
    {
        ScopedLanguage scoped (language);
        OpenEditor open (1.0, 3);
        auto image = snapshot (open.panel().languageButton);
        writeSnapshot (image, juce::String ("language-button-") + Lang::languageCodes[(size_t) language]);

        const auto accent = juce::Colour (paletteOf (open.panel()).accent);
        bool accentText = false;

        // Columns 3 to 23 hold the code, so one accent column there is enough.
        for (int x = 3; x < 24; ++x)
            accentText = accentText || inkOfColumn (image, x, accent) == Ink::accent;

        EXPECT_TRUE (accentText) << "the code is drawn in the accent colour";
        EXPECT_EQ (open.panel().languageButton.getTooltip(), Lang::translate ("Language"));
    }
}

TEST (LanguageMenu, SixLanguagesInTheirOwnNamesTheCurrentOneTicked)
{
    const char* const names[] = { "English", "Fran\xc3\xa7" "ais", "Deutsch", "Espa\xc3\xb1ol", "Italiano", "Portugu\xc3\xaas" };

    for (int current = 0; current < 6; ++current)
    {
        SCOPED_TRACE (current);
        ScopedLanguage scoped (current);
        const auto menu = LanguageMenu::build();
        int index = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
        {
            const auto& item = it.getItem();
            ASSERT_LT (index, 6);
            // Items carry IDs 1 to 6 in the order of the names table.
            EXPECT_EQ (item.itemID, index + 1);
            EXPECT_EQ (item.text, juce::String::fromUTF8 (names[index]));
            EXPECT_TRUE (item.isEnabled);
            EXPECT_EQ (item.isTicked, index == current);
        }

        // Exactly six items, checked after the loop so a missing item also fails.
        EXPECT_EQ (index, 6);
    }
}

TEST (VoiceDisplay, NewCountsRepaintOnlyWhatTheyMove)
{
    VoiceDisplay display;
    display.setBounds (0, 0, VoiceDisplay::widthForTwoCounts(), 44);
    display.setCounts (12, 40);
    // The recorder collects each repainted area and counts whole-component repaints from here on.
    auto& repaints = RepaintRecorder::on (display);

    display.setCounts (12, 40);
    EXPECT_TRUE (repaints.none()) << "the same counts";

    // The voice count and its label sit left of the dot; the peak's side
    // stays as it is.
    display.setCounts (13, 40);
    ASSERT_EQ (repaints.areas.size(), 1u);
    EXPECT_EQ (repaints.whole, 0);
    const auto area = repaints.areas[0];
    EXPECT_EQ (area.getX(), 0);
    EXPECT_EQ (area.getHeight(), 44);
    // The area stops more than 40 px before the right edge, where the peak side is drawn.
    EXPECT_LT (area.getRight(), display.getWidth() - 40) << "the peak, its label and the dot are left alone";
    EXPECT_EQ (display.voices, 13);

    repaints.clear();
    display.setCounts (13, 41);
    // A changed peak moves the text to its left, so the whole display is repainted once.
    EXPECT_EQ (repaints.whole, 1) << "a new peak moves everything to its left";
    EXPECT_EQ (display.peak, 41);
}
