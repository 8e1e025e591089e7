#pragma once

#include <array>
#include <cstdint>

//==============================================================================
/** How the benchmark writes one of its songs: the sound of each channel, what
    it plays and which controller it sweeps. */
struct SongRecipe
{
    /** pad: a chord struck every bar; hold: a chord held for two bars, for
        sounds with long releases; the others play short notes. */
    enum class Role { pad, hold, run, bass, stab, arpeggio, glissando, lead, drums };

    /** Sweeps a controller; pitchBend sweeps the bender instead, none nothing. */
    static constexpr int none = 0;
    static constexpr int pitchBend = -1;

    struct Part
    {
        int bankMsb = 0;
        int program = 0;
        Role role = Role::pad;
        int octave = 4;             // of the lowest chord note; 4 starts at middle C
        int velocity = 90;
        int sweep = none;           // controller number, pitchBend or none
    };

    const char* name = "";
    uint64_t seed = 0;
    bool gs = false;                // GS reset and bank variations, else GM System On
    int bars = 12;                  // of 4/4 at 120 bpm: two seconds each
    std::array<Part, 16> parts {};
};
