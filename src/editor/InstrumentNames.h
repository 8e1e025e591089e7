#pragma once

#include "gm2/Gm2Sounds.h"
#include "state/PartState.h"

#include <juce_core/juce_core.h>

#include <functional>

//==============================================================================
// The texts that name what a part plays, shared by the part rows, their
// instrument menu and the part-edit page. Program, variation and drum-set
// names come from the GM2 tables or the sound bank and are never translated.

/** The sound bank's preset name for (bank, program), or empty when the bank
    has no such preset. */
using ProgramNameFunction = std::function<juce::String (int bank, int program)>;

/** [message] program + 1, padded with "0" to three digits: "001" .. "128". */
juce::String programNumberText (int program);

/** [message] The name of a GM2 variation sound. A variation that the sound
    bank plays with a preset of its own takes that preset's name when the bank
    has one; otherwise (and for a variation played by the capital preset
    itself) it is the GM program name with " (var. n)". */
juce::String gm2SoundName (const Gm2Sound& sound, const ProgramNameFunction& programName);

/** [message] What a part plays: the drum set's name for a drum part ("Standard
    Set" for a program without a set of its own); otherwise the three-digit
    number, a space and the variation's or the GM program's name. */
juce::String instrumentName (const PartState& part, const ProgramNameFunction& programName);
