#pragma once

//==============================================================================
/** The edits of one key of a drum set.

    Values are MIDI-style: level 127 and pan 64 leave the kit's own level and
    position, coarse and fine 64 leave its pitch; reverb and chorus are the
    key's absolute sends.
*/
struct DrumNote
{
    int level  = 127;   // 0..127, relative to the kit's own level
    int pan    = 64;    // 1..127, offset from the kit's own position
    int coarse = 64;    // 16..112, semitones + 64
    int fine   = 64;    // 14..114, cents + 64
    int reverb = 127;   // 0..127
    int chorus = 127;   // 0..127

    bool operator== (const DrumNote&) const = default;
};

/** Stores the data value of one drum-note NRPN (MSB 24..30) in a record,
    clamped to the field's range. MSB 27 and unknown MSBs change nothing. */
void setDrumNoteParam (DrumNote& note, int nrpnMsb, int value) noexcept;
