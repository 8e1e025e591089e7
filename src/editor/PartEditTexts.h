#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
// Value texts of the part-edit page's knobs.

/** [any] The value relative to 64: "0" at 64, "+12" at 76, "-5" at 59. */
juce::String offsetText (int value);

/** [any] A drum note's pan offset: "0" at 64, else "L" or "R" directly
    followed by the distance from 64 ("L63" at 1, "R6" at 70). */
juce::String panText (int value);
