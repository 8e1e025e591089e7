#include "EditorTestSupport.h"

#include "lang/Lang.h"
#include "look/DisplayColours.h"
#include "look/LookColours.h"
#include "look/ORV1Look.h"
#include "look/PaletteOf.h"

#include <gtest/gtest.h>

namespace
{
    juce::Rectangle<int> scaled (juce::Rectangle<int> r, double s)
    {
        return r.toDouble().transformedBy (juce::AffineTransform::scale ((float) s)).toNearestInt();
    }

    /** The layout table's landmarks, probed in an image of the whole editor
        at scale s. */
    void probeLayout (const juce::Image& image, ORV1Editor::Panel& panel, double s)
    {
        const auto& palette = paletteOf (panel);
        const juce::Colour background (palette.background), outline (palette.outline);
        auto at = [&] (int x, int y) { return image.getPixelAt (juce::roundToInt ((x + 0.5) * s - 0.5),
                                                                juce::roundToInt ((y + 0.5) * s - 0.5)); };

        // Separator: one line at y 52 from x 14 to 746.
        EXPECT_EQ (at (380, 52), outline);
        EXPECT_EQ (at (20, 52), outline);
        EXPECT_EQ (at (380, 50), background);
        EXPECT_EQ (at (380, 54), background);

        // Screw centred 12 px in from the corner.
        EXPECT_EQ (at (12, 12), juce::Colour (0xff2a2b2e));
        EXPECT_EQ (at (747, 547), juce::Colour (0xff2a2b2e));

        // Title "ORVANTA" light in its box left of the subtitle; subtitle in
        // the accent from x 262.
        EXPECT_TRUE (anyPixel (image, scaled ({ 24, 8, 238, 44 }, s), LookColours::textLight, 0));
        EXPECT_FALSE (anyPixel (image, scaled ({ 24, 8, 238, 44 }, s), juce::Colour (palette.accent), 0));
        EXPECT_TRUE (anyPixel (image, scaled ({ 262, 13, 160, 16 }, s), juce::Colour (palette.accent), 0));

        // Bottom strip from y 514: nothing above its buttons, which fill
        // y 518 to 546 in the button colour.
        const auto panic = panel.panicButton.getBounds();
        EXPECT_EQ (at (panic.getX() + 4, 515), background);
        EXPECT_EQ (at (panic.getX() + 4, 532), juce::Colour (palette.buttonFill));
        EXPECT_EQ (at (panic.getX() + 4, 548), background);

        // Status line left in the strip, dim.
        EXPECT_TRUE (anyPixel (image, scaled ({ 20, 514, 60, 36 }, s), LookColours::textDim));
    }
}

TEST (EditorSnapshot, ScalesShowTheSameLayout)
{
    ScopedLanguage english (0);

    for (const double s : { 0.75, 1.0, 2.0 })
    {
        SCOPED_TRACE (s);
        OpenEditor open (s);
        open.panel().refresh();
        const auto image = snapshot (open.editor());
        writeSnapshot (image, "editor-scale-" + juce::String (s, 2));

        EXPECT_EQ (image.getWidth(), juce::roundToInt (760 * s));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (560 * s));

        if (s >= 1.0)   // below 1 a one-pixel line is no longer a whole pixel
            probeLayout (image, open.panel(), s);
    }
}

TEST (EditorSnapshot, FourDisplayColours)
{
    ScopedLanguage english (0);
    const char* names[] = { "amber", "green", "blue", "violet" };

    for (int colour = 0; colour < 4; ++colour)
    {
        SCOPED_TRACE (names[colour]);
        OpenEditor open (1.0, colour);
        const auto image = snapshot (open.editor());
        writeSnapshot (image, juce::String ("editor-colour-") + names[colour]);

        const auto& palette = paletteOf (open.panel());
        EXPECT_EQ (palette.accent.getARGB(), displayColours[(size_t) colour].argb);
        probeLayout (image, open.panel(), 1.0);
        EXPECT_EQ (image.getPixelAt (5, 300), juce::Colour (palette.background));
    }
}

TEST (EditorSnapshot, SixLanguagesAndTheOtherPages)
{
    for (int language = 0; language < 6; ++language)
    {
        const juce::String code (Lang::languageCodes[(size_t) language]);
        SCOPED_TRACE (code);
        ScopedLanguage scoped (language);
        OpenEditor open;
        auto& panel = open.panel();

        const auto parts = snapshot (open.editor());
        writeSnapshot (parts, "editor-language-" + code);
        probeLayout (parts, panel, 1.0);

        // Column heads on the parts page only.
        EXPECT_TRUE (anyPixel (parts, { 20, 55, 40, 16 }, LookColours::textDim));
        panel.showPage (1);
        const auto effects = snapshot (open.editor());
        writeSnapshot (effects, "editor-effects-" + code);
        EXPECT_FALSE (anyPixel (effects, { 20, 55, 40, 16 }, LookColours::textDim));

        // ... where the effects page draws its three section titles instead.
        if (language == 0)
            for (const int y : { 66, 200, 334 })
                EXPECT_TRUE (anyPixel (effects, { 32, y + 16, 130, 24 }, LookColours::textLight, 0)) << "section at " << y;

        // Every bottom button keeps its text inside the strip and apart from
        // its neighbours; the sound-bank button fits between its neighbours.
        for (auto* b : { &panel.panicButton, &panel.resetButton, &panel.pageButton,
                         &panel.importButton, &panel.performanceButton })
        {
            const auto font = b->getLookAndFeel().getTextButtonFont (*b, b->getHeight());
            EXPECT_LE (font.getStringWidthFloat (b->getButtonText()), (float) b->getWidth() - 4)
                << b->getButtonText();
            EXPECT_GE (b->getX(), 14);
        }

        EXPECT_GE (panel.soundBankButton.getX(), panel.languageButton.getRight());
        EXPECT_GT (panel.getStatusArea().getWidth(), 100);
    }
}
