#include "look/ComponentMarks.h"
#include "look/LookColours.h"
#include "look/ORV1Look.h"
#include "look/Styling.h"

#include <gtest/gtest.h>

namespace
{
    /** An editor-like tree: the look on the top component, a styled toggle
        and list one and two levels down, and an unmarked button with colours
        of its own (as the part rows' mute buttons have). */
    struct StyledTree
    {
        ORV1Look look;
        juce::Component editor, page, group;
        juce::TextButton toggle { "ON" }, plain { "M" };
        juce::ListBox list;

        StyledTree()
        {
            editor.setLookAndFeel (&look);
            editor.addChildComponent (page);
            page.addChildComponent (group);
            page.addChildComponent (list);
            group.addChildComponent (toggle);
            group.addChildComponent (plain);

            styleAccentButton (toggle);
            styleLcdList (list);
            plain.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF123456));
        }

        ~StyledTree()      { editor.setLookAndFeel (nullptr); }
    };
}

TEST (Styling, StyledComponentsWearTheCurrentPalette)
{
    StyledTree tree;
    const auto amber = makePalette (0);

    EXPECT_TRUE (tree.toggle.getProperties().contains (ComponentMarks::accentButton));
    EXPECT_EQ (tree.toggle.findColour (juce::TextButton::buttonOnColourId), amber.accent);
    EXPECT_EQ (tree.toggle.findColour (juce::TextButton::textColourOnId), LookColours::textDark);
    EXPECT_EQ (tree.toggle.findColour (juce::TextButton::textColourOffId), LookColours::textDim);

    EXPECT_TRUE (tree.list.getProperties().contains (ComponentMarks::lcdList));
    EXPECT_EQ (tree.list.findColour (juce::ListBox::backgroundColourId), amber.lcdFill);
    EXPECT_EQ (tree.list.findColour (juce::ListBox::outlineColourId), amber.lcdOutline);
    EXPECT_EQ (tree.list.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId),
               amber.accent.withAlpha ((juce::uint8) 0x66));
}

TEST (Styling, RestyleChildrenRecoloursMarkedComponentsOnly)
{
    StyledTree tree;

    // The look alone changes nothing the components hold themselves...
    tree.look.setDisplayColour (3);
    EXPECT_EQ (tree.toggle.findColour (juce::TextButton::buttonOnColourId), makePalette (0).accent);

    // ...restyleChildren does, however deep they sit.
    restyleChildren (tree.editor);
    const auto violet = makePalette (3);
    EXPECT_EQ (tree.toggle.findColour (juce::TextButton::buttonOnColourId), violet.accent);
    EXPECT_EQ (tree.list.findColour (juce::ListBox::backgroundColourId), violet.lcdFill);
    EXPECT_EQ (tree.list.findColour (juce::ListBox::outlineColourId), violet.lcdOutline);
    EXPECT_EQ (tree.list.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId),
               violet.accent.withAlpha ((juce::uint8) 0x66));

    EXPECT_EQ (tree.plain.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFF123456));
    EXPECT_FALSE (tree.plain.getProperties().contains (ComponentMarks::accentButton));

    // And again on the next change: the marks stay.
    tree.look.setDisplayColour (1);
    restyleChildren (tree.editor);
    EXPECT_EQ (tree.toggle.findColour (juce::TextButton::buttonOnColourId), makePalette (1).accent);
    EXPECT_EQ (tree.list.findColour (juce::ListBox::backgroundColourId), makePalette (1).lcdFill);
}

TEST (Styling, TextButtonFontIsBoldAndCappedAt14)
{
    ORV1Look look;
    juce::TextButton button ("Parts");

    struct Case { int height; float fontHeight; };

    for (auto c : { Case { 28, 14.0f }, Case { 20, 12.4f }, Case { 100, 14.0f }, Case { 0, 0.1f } })
    {
        SCOPED_TRACE (c.height);
        const auto font = look.getTextButtonFont (button, c.height);
        EXPECT_NEAR (font.getHeight(), c.fontHeight, 1.0e-4f);
        EXPECT_TRUE (font.isBold());
    }

    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE (look.getPopupMenuFont().isBold());
}

TEST (Styling, TextButtonWidthFitsTheLongerLabel)
{
    ORV1Look look;
    juce::Component editor;
    editor.setLookAndFeel (&look);

    juce::TextButton button;
    editor.addChildComponent (button);

    const auto font = look.getTextButtonFont (button, 28);
    const juce::String shortLabel = "Parts";
    const juce::String longLabel  = "Effects and a good deal more";
    ASSERT_GT (font.getStringWidthFloat (longLabel), 66.0f);

    // Short labels on both sides: the minimum.
    button.setButtonText (shortLabel);
    EXPECT_EQ (textButtonWidth (button, 28, 90, "Effects"), 90);

    // The longer label decides, whichever state shows it; the width does
    // not change when the button swaps its labels.
    const auto fits = juce::roundToInt (font.getStringWidthFloat (longLabel)) + 24;
    EXPECT_EQ (textButtonWidth (button, 28, 90, longLabel), fits);
    button.setButtonText (longLabel);
    EXPECT_EQ (textButtonWidth (button, 28, 90, shortLabel), fits);

    // Measured in the font of the given height, not the button's own size.
    EXPECT_LT (textButtonWidth (button, 16, 0, shortLabel), fits);

    editor.setLookAndFeel (nullptr);
}
