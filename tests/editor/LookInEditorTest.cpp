// The look as the open editor wears it: what the framework would draw of its
// own around the look's widgets, and sizes measured in the look's fonts from
// the editor's first frame on.

#include "EditorTestSupport.h"
#include "PartEditPageInspector.h"
#include "PartRowInspector.h"

#include "lang/Lang.h"
#include "lang/Languages.h"
#include "look/LookFonts.h"
#include "look/Palette.h"
#include "look/Styling.h"

#include <gtest/gtest.h>

TEST (LookInEditor, LevelBarsShowOnlyTrackAndValueInEveryDisplayColour)
{
    for (int colour = 0; colour < 4; ++colour)
    {
        SCOPED_TRACE (colour);
        OpenEditor open (1.0, colour);
        const auto palette = makePalette (colour);
        const auto image = snapshot (open.editor());

        // Row 1 is an even row; the bar's track is 8 px high in the middle of
        // its 26, so its box's edges lie on the row's fill.
        auto& bar = PartRowInspector::level (*open.panel().rows[0]);
        const auto box = open.editor().getLocalArea (&bar, bar.getLocalBounds());

        for (const auto& [name, x, y] : { std::tuple { "top", box.getCentreX(), box.getY() },
                                          std::tuple { "bottom", box.getCentreX(), box.getBottom() - 1 },
                                          std::tuple { "left", box.getX(), box.getY() + 3 },
                                          std::tuple { "right", box.getRight() - 1, box.getBottom() - 4 } })
        {
            SCOPED_TRACE (name);
            EXPECT_EQ (image.getPixelAt (x, y), palette.rowFill);
        }

        EXPECT_EQ (image.getPixelAt (box.getRight() - 6, box.getCentreY()), palette.trackFill)
            << "the track beyond the value (level 100 of 127)";
    }
}

TEST (LookInEditor, PartEditHeaderButtonsKeepTheLooksWidthsInBothLayouts)
{
    for (int language = 0; language < 6; ++language)
    {
        SCOPED_TRACE (Lang::languageCodes[(size_t) language]);
        ScopedLanguage scoped (language);
        OpenEditor open;
        auto& panel = open.panel();
        auto& page = *panel.partEditPage;
        auto& reset = PartEditPageInspector::reset (page);
        auto& preview = PartEditPageInspector::preview (page);

        // What the look measures: the reset button fits both its labels, the
        // preview button its text, each in the look's bold button font.
        const auto font = LookFonts::bold (14.0f);
        const auto width = [&] (const char* text) { return juce::roundToInt (font.getStringWidthFloat (Lang::translate (text))); };
        const auto resetWidth = juce::jmax (100, juce::jmax (width ("Reset part"), width ("Reset kit")) + 24);
        const auto previewWidth = juce::jmax (84, width ("Preview") + 24);

        panel.editPart (0);
        panel.refresh();
        ASSERT_FALSE (PartEditPageInspector::kitMode (page));
        const auto melodicReset = reset.getBounds();
        const auto melodicPreview = preview.getBounds();
        const auto melodicNext = PartEditPageInspector::next (page).getBounds();
        EXPECT_EQ (melodicReset.getWidth(), resetWidth);
        EXPECT_EQ (melodicPreview.getWidth(), previewWidth);

        panel.editPart (9);
        panel.refresh();
        ASSERT_TRUE (PartEditPageInspector::kitMode (page));
        EXPECT_EQ (reset.getBounds(), melodicReset);
        EXPECT_EQ (preview.getBounds(), melodicPreview);
        EXPECT_EQ (PartEditPageInspector::next (page).getBounds(), melodicNext);

        panel.editPart (0);
        panel.refresh();
        EXPECT_EQ (reset.getBounds(), melodicReset) << "back in the melodic layout";
    }
}
