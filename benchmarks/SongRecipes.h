#pragma once

#include "SongRecipe.h"

//==============================================================================
/** The songs of the benchmark, from the lightest to the densest. Channel 10
    is drums; its program is the kit.

    Most General MIDI files are light: a handful of parts busy, the rest idle,
    drums, the usual reverb and chorus sends, no part equaliser. Three songs
    cover that range (15 to 73 voices on average, 22 to 127 at their peaks,
    with Debian's FluidR3 GM bank), one of them GM2 with variations and RPNs.
    Two dense songs over all 16 channels, with every equaliser on, peak near
    250 voices: sounds with long releases hold their chords there. */
namespace SongRecipes
{
    using Role = SongRecipe::Role;
    using Standard = SongRecipe::Standard;
    constexpr int bend = SongRecipe::pitchBend;
    constexpr int none = SongRecipe::none;
    constexpr SongRecipe::Part rest { 0, 0, Role::rest, 0, 0, none };

    inline constexpr SongRecipe lightGm
    {
        "light-gm", 0x11a7e5u, Standard::gm, 12, false,
        {{
            //  msb prog  role              oct  vel  sweep
            {   0,   0,  Role::pad,         4,   75,  none },   // piano
            {   0,  33,  Role::bass,        2,   95,  none },   // finger bass
            rest, rest, rest, rest, rest, rest, rest,
            {   0,   0,  Role::beat,        0,   90,  none },   // standard kit
            rest, rest, rest, rest, rest, rest,
        }}
    };

    inline constexpr SongRecipe lightGm2
    {
        "light-gm2", 0x6d2c0de5u, Standard::gm2, 12, false,
        {{
            //  msb prog  role              oct  vel  sweep  lsb
            { 121,   4,  Role::pad,         4,   75,  none,  1 },   // detuned EP 1
            { 121,  38,  Role::bass,        2,   95,  none,  2 },   // synth bass 3
            rest, rest,
            { 121,  61,  Role::stab,        4,   85,  none,  1 },   // brass 2
            rest, rest,
            { 121,  80,  Role::lead,        5,   85,  bend,  2 },   // square lead
            { 121,  24,  Role::arpeggio,    4,   80,  none,  1 },   // ukulele
            { 120,   0,  Role::beat,        0,   90,  none     },   // standard set
            rest, rest, rest, rest, rest, rest,
        }}
    };

    inline constexpr SongRecipe mediumGm
    {
        "medium-gm", 0x3e0d1a7u, Standard::gm, 12, false,
        {{
            //  msb prog  role              oct  vel  sweep
            {   0,   0,  Role::run,         5,   85,  none },   // piano
            {   0,  33,  Role::bass,        2,   95,  none },   // finger bass
            {   0,  48,  Role::pad,         4,   65,  11   },   // strings, expression
            {   0,  24,  Role::arpeggio,    4,   80,  none },   // nylon guitar
            {   0,  61,  Role::stab,        4,   90,  none },   // brass section
            {   0,  73,  Role::lead,        6,   85,  bend },   // flute
            {   0,  16,  Role::pad,         4,   60,  1    },   // drawbar organ, modulation
            rest, rest,
            {   0,   0,  Role::drums,       0,   95,  none },   // standard kit
            rest, rest, rest, rest, rest, rest,
        }}
    };

    inline constexpr SongRecipe denseGm
    {
        "dense-gm", 0x0a71a3d5u, Standard::gm, 12, true,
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
        "dense-gs", 0x5eed0b5eu, Standard::gs, 12, true,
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

    /** In the order the tables list them: lightest first. */
    inline constexpr const SongRecipe* all[] = { &lightGm, &lightGm2, &mediumGm, &denseGm, &denseGs };
}
