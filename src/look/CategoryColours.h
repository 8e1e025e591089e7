#pragma once

#include "state/PartState.h"

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
// The colours of a part's instrument category (the parts page's swatch and
// level bar, the part-edit page), and of the row's meter and toggles. They
// mark kinds of things, so they stay the same in every display colour.

/** A part that plays a drum set. */
inline constexpr juce::uint32 drumKitColour = 0xFFF2A93B;

/** One colour per GM instrument family (program / 8); related families share. */
inline constexpr std::array<juce::uint32, 16> familyColours
{
    // colour          families
    0xFF4A9EFF,     //  0 piano
    0xFF4A9EFF,     //  1 chromatic percussion
    0xFFB8C94A,     //  2 organ
    0xFF3CC48F,     //  3 guitar
    0xFF3CC48F,     //  4 bass
    0xFF8F84F0,     //  5 strings
    0xFF8F84F0,     //  6 ensemble
    0xFFEF7D4F,     //  7 brass
    0xFFEF7D4F,     //  8 reed
    0xFFEF7D4F,     //  9 pipe
    0xFFE0609A,     // 10 synth lead
    0xFFE0609A,     // 11 synth pad
    0xFFE0609A,     // 12 synth effects
    0xFF2FB8C0,     // 13 ethnic
    0xFF2FB8C0,     // 14 percussive
    0xFF9A9AA0,     // 15 sound effects
};

/** The category colour of a part: the drum-kit colour for a drum part, else
    its program's family colour. */
inline juce::uint32 categoryColour (const PartState& part) noexcept
{
    if (part.drum)
        return drumKitColour;

    return familyColours[(size_t) juce::jlimit (0, 15, part.program / 8)];
}

/** The ten segments of the activity meter: seven green, two amber, one red. */
inline constexpr std::array<juce::uint32, 10> meterSegmentColours
{
    0xFF5DCAA5, 0xFF5DCAA5, 0xFF5DCAA5, 0xFF5DCAA5, 0xFF5DCAA5, 0xFF5DCAA5, 0xFF5DCAA5,
    0xFFFFB547, 0xFFFFB547,
    0xFFE24B4A,
};

inline constexpr juce::uint32 meterUnlitColour = 0xFF2F3033;
inline constexpr juce::uint32 muteOnColour     = 0xFFE24B4A;
inline constexpr juce::uint32 soloOnColour     = 0xFFF5D04A;
