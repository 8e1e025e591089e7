#pragma once

#include <array>
#include <cstdint>

//==============================================================================
/** How the benchmark writes one of its songs: the sound of each channel, what
    it plays and which controller it sweeps. */
struct SongRecipe
{
    /** pad: a chord struck every bar; hold: a chord held for two bars, for
        sounds with long releases; drums: a kit that gets busier towards the
        middle, with cymbals and fills; beat: a plain kick, snare and hi-hat;
        rest: the channel plays nothing and is not even set up; the others
        play short notes. */
    enum class Role { pad, hold, run, bass, stab, arpeggio, glissando, lead, drums, beat, rest };

    /** What the song's first message switches on, and how it picks sounds:
        GM (bank 0), GS (variations in bank MSB 8) or GM2 (variations in bank
        LSB under MSB 121, drum sets under 120, set-up by RPNs). */
    enum class Standard { gm, gs, gm2 };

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
        int bankLsb = 0;            // the GM2 variation
    };

    const char* name = "";
    uint64_t seed = 0;
    Standard standard = Standard::gm;
    int bars = 12;                  // of 4/4 at 120 bpm: two seconds each
    bool eq = true;                 // every busy part's equaliser switched on by private NRPN
    std::array<Part, 16> parts {};
};
