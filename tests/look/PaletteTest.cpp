/*
 * Pins the nine colours that makePalette derives for each of the four display colours as exact
 * ARGB values, then checks ORV1Look against them. The look must give the same palette, clamp
 * indices outside the table and rewrite its colour ids on each change. paletteOf must find the
 * look by walking up the parent chain. entries flattens a palette in one fixed order, so whole
 * palettes compare in a single EXPECT_EQ.
 */
#include "look/DisplayColours.h"
#include "look/LookColours.h"
#include "look/ORV1Look.h"
#include "look/PaletteOf.h"

#include <gtest/gtest.h>

namespace
{
    // The order must match the column headings of expectedPalettes, or every comparison fails.
    std::array<juce::uint32, 9> entries (const Palette& p)
    {
        return { p.accent.getARGB(), p.lcdFill.getARGB(), p.lcdOutline.getARGB(),
                 p.background.getARGB(), p.rowFill.getARGB(), p.rowFillAlt.getARGB(),
                 p.outline.getARGB(), p.buttonFill.getARGB(), p.trackFill.getARGB() };
    }

    // Worked out channel by channel from the blend rule: each channel moves
    // floor((target - start) x n / 256) with n = 36, 74 and 6 (of 0.14, 0.29
    // and 0.025); amber's greys are the plain constants.
    const std::array<juce::uint32, 9> expectedPalettes[4] = {
    //    accent      lcdFill     lcdOutline  background  rowFill     rowFillAlt  outline     buttonFill  trackFill
        { 0xFFFFB547, 0xFF231909, 0xFF493414, 0xFF17181A, 0xFF1E1F22, 0xFF222326, 0xFF34353A, 0xFF2C2D31, 0xFF111214 },  // amber
        { 0xFF52F29A, 0xFF0B2215, 0xFF17452C, 0xFF181D1D, 0xFF1F2324, 0xFF232728, 0xFF34393C, 0xFF2C3133, 0xFF121717 },  // green
        { 0xFF4CB8FF, 0xFF0A1923, 0xFF153549, 0xFF181B1F, 0xFF1F2227, 0xFF22262B, 0xFF34383E, 0xFF2C3035, 0xFF121519 },  // blue
        { 0xFFFF6AD5, 0xFF230E1D, 0xFF491E3D, 0xFF1C191E, 0xFF232026, 0xFF27242A, 0xFF38363D, 0xFF302E34, 0xFF161418 },  // violet
    };
}

TEST (Palette, NineColoursOfEachDisplayColour)
{
    ORV1Look look;

    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE (displayColours[(size_t) index].key);
        // The accent column is the display colour's own entry, unchanged.
        EXPECT_EQ (displayColours[(size_t) index].argb, expectedPalettes[index][0]);
        // For amber's lcdFill, each accent channel moves up from 0 by n = 36: floor(255×36/256) =
        // 35 = 0x23, floor(181×36/256) = 25 = 0x19 and floor(71×36/256) = 9 = 0x09.
        EXPECT_EQ (entries (makePalette (index)), expectedPalettes[index]);

        // The look must store the index and rebuild the same palette that makePalette gives on its
        // own.
        look.setDisplayColour (index);
        EXPECT_EQ (look.getDisplayColour(), index);
        EXPECT_EQ (entries (look.getPalette()), expectedPalettes[index]);
    }
}

TEST (Palette, IndexOutsideTheTableIsClamped)
{
    struct Case { int index, clamped; };

    // Indices are clamped, not wrapped: 4 gives 3 rather than 0, and any negative index gives 0.
    for (auto c : { Case { -1, 0 }, Case { -1000, 0 }, Case { 4, 3 }, Case { 7, 3 } })
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (entries (makePalette (c.index)), expectedPalettes[c.clamped]);

        // A fresh look for each case, so no earlier index affects the result.
        ORV1Look look;
        look.setDisplayColour (c.index);
        EXPECT_EQ (look.getDisplayColour(), c.clamped);
        EXPECT_EQ (entries (look.getPalette()), expectedPalettes[c.clamped]);
    }
}

TEST (Palette, LookColourIdsFollowTheDisplayColour)
{
    ORV1Look look;
    look.setDisplayColour (1);
    look.setDisplayColour (3);      // a second change must replace every id the first set
    const auto violet = makePalette (3);

    // Only some ids follow the palette; popup fill and the light, dim and dark text colours come
    // from LookColours and stay the same for every display colour.
    struct Case { int id; juce::Colour colour; };
    const Case cases[] = {
        { juce::ResizableWindow::backgroundColourId,      violet.background },
        { juce::PopupMenu::backgroundColourId,            LookColours::popupFill },
        { juce::PopupMenu::textColourId,                  LookColours::textLight },
        { juce::PopupMenu::headerTextColourId,            LookColours::textDim },
        { juce::PopupMenu::highlightedBackgroundColourId, violet.accent },
        { juce::PopupMenu::highlightedTextColourId,       LookColours::textDark },
        { juce::TextButton::buttonColourId,               violet.buttonFill },
        { juce::TextButton::textColourOffId,              LookColours::textLight },
        { juce::TextButton::textColourOnId,               violet.accent },
        { juce::BubbleComponent::backgroundColourId,      LookColours::popupFill },
        { juce::BubbleComponent::outlineColourId,         violet.outline },
        { juce::TooltipWindow::backgroundColourId,        LookColours::popupFill },
        { juce::TooltipWindow::outlineColourId,           violet.outline },
        { juce::TooltipWindow::textColourId,              LookColours::textLight },
        { juce::Slider::textBoxTextColourId,              LookColours::textLight },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        EXPECT_EQ (look.findColour (c.id), c.colour);
    }
}

TEST (Palette, PaletteOfFindsTheLookUpTheParentChainElseAmber)
{
    ORV1Look look;
    look.setDisplayColour (2);

    juce::Component editor, page, widget, loose;
    editor.setLookAndFeel (&look);
    editor.addChildComponent (page);
    page.addChildComponent (widget);

    EXPECT_EQ (entries (paletteOf (widget)), expectedPalettes[2]);
    // A component with no look anywhere above it falls back to amber, index 0.
    EXPECT_EQ (entries (paletteOf (loose)), expectedPalettes[0]);

    // Taken at paint time: a change shows without touching the widget.
    look.setDisplayColour (1);
    EXPECT_EQ (entries (paletteOf (widget)), expectedPalettes[1]);

    // A look that is not ours in between gives amber.
    juce::LookAndFeel_V4 other;
    page.setLookAndFeel (&other);
    EXPECT_EQ (entries (paletteOf (widget)), expectedPalettes[0]);

    // The looks are detached from the inner component first, then the outer one.
    page.setLookAndFeel (nullptr);
    editor.setLookAndFeel (nullptr);
}
