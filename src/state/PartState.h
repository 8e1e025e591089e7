#pragma once

#include "DrumNote.h"

#include <array>
#include <cstddef>

//==============================================================================
/** Everything one of the 16 parts remembers, as MIDI-style values.

    A fixed-size value: the 128 drum notes live inside the record, so the
    engine copies and updates parts on the audio thread without allocating.
*/
struct PartState
{
    static constexpr int numDrumNotes = 128;

    int  bankMsb = 121;         // CC0: 121 GM2 melodic bank, 120 GM2 drum bank
    int  bankLsb = 0;           // CC32: GM2 variation
    int  program = 0;           // counted from 0
    bool drum    = false;
    int  level   = 100;         // CC7
    int  pan     = 64;          // CC10
    int  reverb  = 40;          // CC91
    int  chorus  = 0;           // CC93

    // The eight GM2 sound controllers in controller order (CC71..CC78), so
    // that they can be walked as an array; 64 = the sound's own setting.
    int  resonance    = 64;
    int  release      = 64;
    int  attack       = 64;
    int  cutoff       = 64;
    int  decay        = 64;
    int  vibratoRate  = 64;
    int  vibratoDepth = 64;
    int  vibratoDelay = 64;

    bool eqOn     = false;      // NRPN 88/32
    // Equaliser gains in the order bass, mid, treble; dB = value - 64.
    int  eqBass   = 64;         // 52..76
    int  eqMid    = 64;
    int  eqTreble = 64;

    int  coarse         = 64;   // RPN 2, 16..112
    int  fine           = 64;   // RPN 1, 14..114
    int  bendRange      = 2;    // RPN 0, 0..24
    int  modDepth       = 37;   // RPN 5, steps of 50/37 cent
    bool mono           = false;
    bool portamento     = false;
    int  portamentoTime = 20;   // CC5

    std::array<DrumNote, numDrumNotes> drumNotes {};

    static constexpr int numSoundControllers = 8;
    static constexpr int numEqBands = 3;

    /** The sound controllers as an array of 8, CC71 first. */
    int*       soundControllers() noexcept       { return &resonance; }
    const int* soundControllers() const noexcept { return &resonance; }

    /** The equaliser gains as an array of 3: bass, mid, treble. */
    int*       eqGains() noexcept                { return &eqBass; }
    const int* eqGains() const noexcept          { return &eqBass; }

    /** The default record of a key for this part's drum flag and program. */
    DrumNote defaultDrumNote (int note) const noexcept;

    /** True when all six values of the key equal defaultDrumNote (note). */
    bool isDrumNoteAtDefault (int note) const noexcept;

    /** Returns every key to defaultDrumNote; run after each program change. */
    void resetDrumNotes() noexcept;

    bool operator== (const PartState&) const = default;
};

static_assert (offsetof (PartState, vibratoDelay) - offsetof (PartState, resonance) == 7 * sizeof (int),
               "the sound controllers are walked as an array");
static_assert (offsetof (PartState, eqTreble) - offsetof (PartState, eqBass) == 2 * sizeof (int),
               "the equaliser gains are walked as an array");
