/*
 * Builds the display names of part sounds from the GM program table, the GM2 drum-set and
 * variation tables, and an optional sound-bank name lookup that is only asked for variations with
 * presets of their own.
 */
#include "editor/InstrumentNames.h"

#include "gm2/Gm2DrumSets.h"
#include "gm2/GmProgramNames.h"

namespace
{
    juce::String gmProgramName (int program)
    {
        // A program outside the table gives an empty name.
        return juce::isPositiveAndBelow (program, numGmPrograms) ? juce::String (gmProgramNames[(size_t) program])
                                                                 : juce::String();
    }
}

juce::String programNumberText (int program)
{
    // Example: program 0 gives "001", program 127 gives "128".
    return juce::String (program + 1).paddedLeft ('0', 3);
}

juce::String gm2SoundName (const Gm2Sound& sound, const ProgramNameFunction& programName)
{
    // A variation has its own preset when it needs a bank other than 0 or a program other than its
    // GM program.
    const bool ownPreset = sound.sfBank != 0 || sound.sfProgram != sound.program;

    if (ownPreset && programName != nullptr)
    {
        const auto name = programName (sound.sfBank, sound.sfProgram);

        if (name.isNotEmpty())
            return name;
    }

    // Example: variation 1 gives the GM name followed by " (var. 1)".
    return gmProgramName (sound.program) + " (var. " + juce::String (sound.variation) + ")";
}

juce::String instrumentName (const PartState& part, const ProgramNameFunction& programName)
{
    if (part.drum)
    {
        const auto* set = findGm2DrumSet (part.program);
        return set != nullptr ? set->name : "Standard Set";
    }

    // Only bank MSB 121 with a nonzero LSB selects a variation; LSB 0, or an LSB with no matching
    // sound, falls through to the plain GM name.
    if (part.bankMsb == 121 && part.bankLsb != 0)
        if (const auto* sound = findGm2Sound (part.program, part.bankLsb))
            return programNumberText (part.program) + " " + gm2SoundName (*sound, programName);

    return programNumberText (part.program) + " " + gmProgramName (part.program);
}
