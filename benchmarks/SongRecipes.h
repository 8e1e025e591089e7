#pragma once

#include "SongRecipe.h"

//==============================================================================
/** The two songs of the benchmark: the same dense arrangement over all 16
    channels, one on General MIDI sounds, one on GS variations and another
    drum kit. Channel 10 is drums; its program is the kit. Sounds with long
    releases hold their chords, so that the peak stays near 250 voices with
    Debian's FluidR3 GM bank. */
namespace SongRecipes
{
    using Role = SongRecipe::Role;
    constexpr int bend = SongRecipe::pitchBend;
    constexpr int none = SongRecipe::none;

    inline constexpr SongRecipe denseGm
    {
        "dense-gm", 0x0a71a3d5u, false, 12,
        {{
            //  msb prog  role              oct  vel  sweep
            {   0,   0,  Role::run,         5,   88,  none },   // piano
            {   0,  48,  Role::pad,         4,   80,  11   },   // strings, expression
            {   0,  33,  Role::bass,        2,  100,  none },   // finger bass
            {   0,  88,  Role::hold,        4,   72,  74   },   // new age pad, brightness
            {   0,  52,  Role::pad,         5,   70,  10   },   // choir, pan
            {   0,  61,  Role::stab,        4,  100,  none },   // brass section
            {   0,  16,  Role::pad,         4,   70,  1    },   // drawbar organ, modulation
            {   0,  24,  Role::arpeggio,    4,   85,  none },   // nylon guitar
            {   0,  73,  Role::lead,        6,   90,  bend },   // flute
            {   0,   0,  Role::drums,       0,  100,  none },   // standard kit
            {   0,  12,  Role::arpeggio,    5,   85,  none },   // marimba
            {   0,  45,  Role::glissando,   4,   75,  none },   // pizzicato strings
            {   0,  49,  Role::hold,        3,   75,  11   },   // slow strings, expression
            {   0,  89,  Role::hold,        4,   70,  74   },   // warm pad, brightness
            {   0,  11,  Role::arpeggio,    5,   80,  10   },   // vibraphone, pan
            {   0,  95,  Role::hold,        4,   65,  91   },   // sweep pad, reverb send
        }}
    };

    inline constexpr SongRecipe denseGs
    {
        "dense-gs", 0x5eed0b5eu, true, 12,
        {{
            //  msb prog  role              oct  vel  sweep
            {   8,   4,  Role::run,         5,   88,  none },   // detuned EP 1
            {   8,  48,  Role::hold,        4,   80,  11   },   // orchestral pad, expression
            {   8,  38,  Role::bass,        2,  100,  none },   // synth bass 3
            {   0,  91,  Role::hold,        4,   72,  74   },   // space voice, brightness
            {   8,  50,  Role::hold,        5,   70,  10   },   // synth strings 3, pan
            {   8,  61,  Role::stab,        4,  100,  none },   // brass 2
            {   8,  16,  Role::pad,         4,   70,  1    },   // detuned organ 1, modulation
            {   8,  24,  Role::arpeggio,    4,   85,  none },   // ukulele
            {   0,  80,  Role::lead,        5,   85,  bend },   // square lead
            {   0,  16,  Role::drums,       0,  100,  none },   // power kit
            {   0,  13,  Role::arpeggio,    5,   85,  none },   // xylophone
            {   8, 107,  Role::glissando,   4,   75,  none },   // taisho koto
            {   8,  40,  Role::pad,         3,   75,  11   },   // slow violin, expression
            {   0,  92,  Role::hold,        4,   70,  74   },   // bowed pad, brightness
            {   8,   6,  Role::arpeggio,    5,   80,  10   },   // coupled harpsichord, pan
            {   0,  94,  Role::hold,        4,   65,  91   },   // halo pad, reverb send
        }}
    };
}
