#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Boolean component properties the look and the styling functions read.
    "accentButton" and "lcdList" mark components that carry colours of their
    own, so restyleChildren can colour them again after a change of display
    colour; "bipolar" makes a knob's value arc start at the middle of its
    travel. */
namespace ComponentMarks
{
    inline const juce::Identifier accentButton { "accentButton" };
    inline const juce::Identifier lcdList      { "lcdList" };
    inline const juce::Identifier bipolar      { "bipolar" };
}
