/*
 * Paints a step button: the look's text-button background, then a light triangle pointing left for
 * the previous part and right for the next.
 */
#include "PartEditPageNavButton.h"

#include "look/LookColours.h"

PartEditPage::NavButton::NavButton (bool previous)
    : juce::Button ({}), isPrevious (previous)
{
}

void PartEditPage::NavButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           highlighted, down);

    // Centres a 7 by 10 triangle, so a 24 by 20 button gives left 8.5 and top 5.
    const auto left = (float) (getWidth() - 7) / 2.0f;
    const auto top = (float) (getHeight() - 10) / 2.0f;

    juce::Path triangle;

    if (isPrevious)
        triangle.addTriangle (left + 7.0f, top, left + 7.0f, top + 10.0f, left, top + 5.0f);
    else
        triangle.addTriangle (left, top, left, top + 10.0f, left + 7.0f, top + 5.0f);

    g.setColour (LookColours::textLight);
    g.fillPath (triangle);
}
