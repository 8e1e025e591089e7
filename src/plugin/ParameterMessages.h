#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Private NRPN numbers (MSB 88) of the part equaliser, shared by the host
// parameters and the part-edit page.
inline constexpr int eqNrpnMsb = 88;
inline constexpr int eqOnNrpn  = 32;
inline constexpr std::array<int, 3> eqBandNrpn { 34, 39, 36 };   // bass, mid, treble

//==============================================================================
/** [any] Appends one NRPN at sample 0 on the channel of part (1..16, clamped):
    CC99 msb, CC98 lsb, CC6 value, then CC101/CC100 127 so that no parameter
    stays selected. Never allocates while the buffer has room. */
void addNrpn (juce::MidiBuffer& buffer, int part, int msb, int lsb, int value);

/** [any] Appends one RPN at sample 0 on the channel of part (1..16, clamped):
    CC101 0, CC100 rpn, CC6 and CC38 with the 14-bit value, then CC101/CC100 127. */
void addRpn (juce::MidiBuffer& buffer, int part, int rpn, int value14);

struct PartState;

/** [any] Appends, at sample 0 on the part's channel (part 1..16), the messages
    that give a part all of its settings: bank and program, level, pan, sends,
    sound controllers, equaliser, bend range, tuning, modulation depth, play
    mode, portamento, then the six values of every drum note that differs
    from its default. 62 messages, plus 30 for each edited drum note, plus
    2 for a melodic part on a bank other than the GM2 ones. */
void addPartStateMessages (juce::MidiBuffer& buffer, int part, const PartState& state);
