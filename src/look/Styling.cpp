/*
 * Gives accent buttons and LCD lists the palette's colours and marks each one, so that
 * restyleChildren can find it and colour it again after a display colour change. It also sizes
 * text buttons to fit both of their labels.
 */
#include "Styling.h"

#include "ComponentMarks.h"
#include "LookColours.h"
#include "PaletteOf.h"

void styleAccentButton (juce::TextButton& button)
{
    // restyleChildren looks for this mark; without it, a later colour change would leave this
    // button with the colours set now.
    button.getProperties().set (ComponentMarks::accentButton, true);

    const auto& palette = paletteOf (button);
    button.setColour (juce::TextButton::buttonOnColourId, palette.accent);
    button.setColour (juce::TextButton::textColourOnId,   LookColours::textDark);
    button.setColour (juce::TextButton::textColourOffId,  LookColours::textDim);
}

void styleLcdList (juce::ListBox& list)
{
    list.getProperties().set (ComponentMarks::lcdList, true);

    const auto& palette = paletteOf (list);
    list.setColour (juce::ListBox::backgroundColourId, palette.lcdFill);
    list.setColour (juce::ListBox::outlineColourId,    palette.lcdOutline);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId,
                                           palette.accent.withAlpha ((juce::uint8) 0x66));
}

void restyleChildren (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        // A child that is neither a marked button nor a marked list keeps its colours, but its own
        // children are still visited.
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getProperties().contains (ComponentMarks::accentButton))
            styleAccentButton (*button);
        else if (auto* list = dynamic_cast<juce::ListBox*> (child);
                 list != nullptr && list->getProperties().contains (ComponentMarks::lcdList))
            styleLcdList (*list);

        restyleChildren (*child);
    }
}

int textButtonWidth (juce::TextButton& button, int height, int minimumWidth, const juce::String& otherText)
{
    const auto font = button.getLookAndFeel().getTextButtonFont (button, height);
    const auto widest = juce::jmax (font.getStringWidthFloat (otherText),
                                    font.getStringWidthFloat (button.getButtonText()));
    // This adds 12 px on each side. A text 80.4 px wide gives 80 + 24 = 104, unless minimumWidth
    // is larger.
    return juce::jmax (minimumWidth, juce::roundToInt (widest) + 24);
}
