#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** [any] The GM2 name of a key in a drum set, or empty when the key has none
    in that set. The SFX Set (program 56) names keys 39..84 only; the other
    sets name what they change of the Standard Set and take the Standard
    names (keys 27..87) for the rest, as does any program without a set of
    its own. Names come from the GM2 tables and are never translated. */
juce::String drumNoteName (int kitProgram, int note);
