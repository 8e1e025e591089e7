#pragma once

#include <array>

//==============================================================================
/** A GM2 drum set: the program that selects it on a drum part, and its name. */
struct Gm2DrumSet
{
    int program;
    const char* name;
};

inline constexpr int numGm2DrumSets = 9;

/** The nine GM2 drum sets, in program order. The other 119 drum programs have
    no set of their own; the readers name and play them as the Standard Set. */
inline constexpr std::array<Gm2DrumSet, numGm2DrumSets> gm2DrumSets
{{
    // program, name
    {  0,  "Standard Set"   },
    {  8,  "Room Set"       },
    { 16,  "Power Set"      },
    { 24,  "Electronic Set" },
    { 25,  "Analog Set"     },
    { 32,  "Jazz Set"       },
    { 40,  "Brush Set"      },
    { 48,  "Orchestra Set"  },
    { 56,  "SFX Set"        },
}};

static_assert (gm2DrumSets.size() == 9);

/** The first drum set with this program, or nullptr when there is none. */
constexpr const Gm2DrumSet* findGm2DrumSet (int program) noexcept
{
    for (const auto& set : gm2DrumSets)
        if (set.program == program)
            return &set;

    return nullptr;
}
