#pragma once

#include "state/PartState.h"

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
// The MIDI the part-edit page sends: what a MIDI track would send for the
// same edit, so the engine treats both alike. Parts are indices 0..15 here
// (clamped); the channel is part + 1.

/** [any] RPN 1's 14-bit value for a fine tune of 14..114: -50..+50 cents
    around 8192, in steps of 1/8192 of a semitone. */
int fineTuneRpnValue (int fine);

/** [any] RPN 5's 14-bit value for a modulation depth of 0..127, counted in
    steps of 50/37 cent and sent in 1/128 of a semitone: 37 gives 64. */
int modDepthRpnValue (int modDepth);

/** [any] A control change with both data bytes masked to 7 bits. */
juce::MidiMessage partController (int part, int controller, int value);

/** [any] Appends what "Reset part" sends: the eight sound controllers at
    64, the equaliser off and flat, tuning, bend and modulation ranges of a
    default part, then poly, portamento off and its default time. */
void addPartResetMessages (juce::MidiBuffer&, int part);

/** [any] Appends bank select 120 / the kit's LSB and its program change:
    choosing the drum set again, which returns its notes to their defaults. */
void addKitReselectMessages (juce::MidiBuffer&, int part, const PartState& kit);
