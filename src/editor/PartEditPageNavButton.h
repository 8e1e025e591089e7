#pragma once

#include "editor/PartEditPage.h"

//==============================================================================
/** Steps the part-edit page to the previous or the next part: a text
    button's background with a triangle pointing the way, and no text. */
class PartEditPage::NavButton  : public juce::Button
{
public:
    explicit NavButton (bool isPrevious);

    const bool isPrevious;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
