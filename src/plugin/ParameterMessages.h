#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// Private NRPN numbers (MSB 88) of the part equaliser, shared by the host
// parameters and the part-edit page.
inline constexpr int eqNrpnMsb = 88;
inline constexpr int eqOnNrpn  = 32;
inline constexpr std::array<int, 3> eqBandNrpn { 34, 39, 36 };   // bass, mid, treble

//==============================================================================
/** Where the senders below put their messages: one at a time, in order, all
    meant for sample 0. The processor's sinks write straight into slots of
    its queue or of a block, each message in constant time. */
class MidiSink
{
public:
    virtual ~MidiSink() = default;

    /** [any] One message of 1 to 3 bytes. */
    virtual void add (const uint8_t* bytes, int length) = 0;
};

/** [any] Appends one NRPN on the channel of part (1..16, clamped): CC99 msb,
    CC98 lsb, CC6 value, then CC101/CC100 127 so that no parameter stays
    selected. */
void addNrpn (MidiSink& sink, int part, int msb, int lsb, int value);

/** [any] Appends one RPN on the channel of part (1..16, clamped): CC101 0,
    CC100 rpn, CC6 and CC38 with the 14-bit value, then CC101/CC100 127. */
void addRpn (MidiSink& sink, int part, int rpn, int value14);

struct PartState;

/** [any] Appends, on the part's channel (part 1..16), the messages that give
    a part all of its settings: bank and program, level, pan, sends, sound
    controllers, equaliser, bend range, tuning, modulation depth, play mode,
    portamento, then the six values of every drum note that differs from its
    default. 62 messages, plus 30 for each edited drum note, plus 2 for a
    melodic part on a bank other than the GM2 ones. */
void addPartStateMessages (MidiSink& sink, int part, const PartState& state);

//==============================================================================
// The same into a juce::MidiBuffer, at sample 0 behind what is already there.
// Each message costs a walk over the buffer: for the few messages of an edit.

/** [any] Never allocates while the buffer has room. */
void addNrpn (juce::MidiBuffer& buffer, int part, int msb, int lsb, int value);

/** [any] Never allocates while the buffer has room. */
void addRpn (juce::MidiBuffer& buffer, int part, int rpn, int value14);

/** [any] */
void addPartStateMessages (juce::MidiBuffer& buffer, int part, const PartState& state);
