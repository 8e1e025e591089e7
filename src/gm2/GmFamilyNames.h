#pragma once

#include <array>

inline constexpr int numGmFamilies = 16;

//==============================================================================
/** The General MIDI instrument families, eight programs each: program p
    belongs to gmFamilyNames[p / 8]. Stored in English; the editor translates
    them where it shows them. */
inline constexpr std::array<const char*, numGmFamilies> gmFamilyNames
{
    // name, programs
    "Piano",                // 0-7
    "Chromatic Percussion", // 8-15
    "Organ",                // 16-23
    "Guitar",               // 24-31
    "Bass",                 // 32-39
    "Strings",              // 40-47
    "Ensemble",             // 48-55
    "Brass",                // 56-63
    "Reed",                 // 64-71
    "Pipe",                 // 72-79
    "Synth Lead",           // 80-87
    "Synth Pad",            // 88-95
    "Synth Effects",        // 96-103
    "Ethnic",               // 104-111
    "Percussive",           // 112-119
    "Sound Effects",        // 120-127
};

static_assert (gmFamilyNames.size() == 16);
