#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <initializer_list>

//==============================================================================
/** A block's MIDI written message by message, in the order the engine should
    see them. Parts are numbered 1..16 like MIDI channels; every message lands
    at the current position (sample 0 until at() moves it). RPNs and NRPNs are
    written by the plug-in's own senders, addRpn and addNrpn. */
struct MidiSequence
{
    juce::MidiBuffer buffer;
    int position = 0;

    /** Later messages land at this sample. */
    MidiSequence& at (int sample);

    MidiSequence& cc (int part, int controller, int value);
    MidiSequence& noteOn (int part, int key, int velocity = 100);
    MidiSequence& noteOff (int part, int key);
    MidiSequence& program (int part, int program);

    /** CC0 msb, CC32 lsb, then a program change. */
    MidiSequence& bankProgram (int part, int msb, int lsb, int program);

    MidiSequence& pitchBend (int part, int value14);
    MidiSequence& channelPressure (int part, int pressure);

    /** addRpn: CC101 0, CC100 rpn, CC6/CC38 value14, then the null selection. */
    MidiSequence& rpn (int part, int rpn, int value14);

    /** addNrpn: CC99 msb, CC98 lsb, CC6 value, then the null selection. */
    MidiSequence& nrpn (int part, int msb, int lsb, int value);

    /** Bytes as they are, for malformed and system messages; the buffer keeps
        what juce::MidiBuffer keeps of them. */
    MidiSequence& raw (std::initializer_list<std::uint8_t> bytes);

    operator const juce::MidiBuffer&() const noexcept    { return buffer; }
};
