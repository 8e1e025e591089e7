#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

//==============================================================================
/** A text and the place the editor draws it in: a caption, a column head, a
    section title, a button's text. Painting and the tests that check that
    every translation fits read the same slot, so what is measured is what
    is drawn. */
struct TextSlot
{
    juce::String text;
    juce::Rectangle<int> area;
    juce::Font font;
    juce::Justification justification = juce::Justification::centredLeft;
    int maximumLines = 1;
    float minimumHorizontalScale = 1.0f;    // 1.0: never squeezed, only cut
};

/** [message] Draws the text fitted into the slot: squeezed horizontally down
    to its minimum scale when too wide, and ended with an ellipsis when even
    that is too wide. Uses the current colour. */
void drawTextSlot (juce::Graphics&, const TextSlot&);

/** [message] Where the slot's text lands when drawn, in the slot's
    coordinates; nothing when it does not fit: cut short or spread over more
    lines than the slot allows. */
std::optional<juce::Rectangle<float>> drawnTextBounds (const TextSlot&);

/** [message] The text slot of a text button as its look draws it: the look's
    button font at the button's height, inset from the rounded ends, centred,
    on one line, squeezed at most to 0.7 of its width. In the button's own
    coordinates. */
TextSlot buttonTextSlot (juce::TextButton&);
