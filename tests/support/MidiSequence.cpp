/*
 * Builds a juce::MidiBuffer for tests by chaining calls. Each channel-message method packs a
 * status byte and 7-bit data bytes and passes them to raw(), which stamps them at the current
 * position. rpn() and nrpn() instead copy whatever the plug-in's senders produce into the buffer
 * at that position. at() only moves the position, so it must come before the messages it should
 * move.
 */
#include "MidiSequence.h"

#include "plugin/ParameterMessages.h"

namespace
{
    std::uint8_t statusByte (int type, int part)
    {
        // Part 1 to 16 becomes channel nibble 0 to 15, clamped at both ends: noteOn on part 3
        // gives 0x92, part 0 gives 0x90 and part 20 gives 0x9f.
        return (std::uint8_t) (type | juce::jlimit (0, 15, part - 1));
    }
}

MidiSequence& MidiSequence::at (int sample)
{
    position = sample;
    return *this;
}

MidiSequence& MidiSequence::cc (int part, int controller, int value)
{
    // Data bytes keep only their low 7 bits, so a value of 200 is sent as 72 rather than rejected.
    return raw ({ statusByte (0xb0, part), (std::uint8_t) (controller & 0x7f), (std::uint8_t) (value & 0x7f) });
}

MidiSequence& MidiSequence::noteOn (int part, int key, int velocity)
{
    return raw ({ statusByte (0x90, part), (std::uint8_t) (key & 0x7f), (std::uint8_t) (velocity & 0x7f) });
}

MidiSequence& MidiSequence::noteOff (int part, int key)
{
    return raw ({ statusByte (0x80, part), (std::uint8_t) (key & 0x7f), 0 });
}

MidiSequence& MidiSequence::program (int part, int program)
{
    return raw ({ statusByte (0xc0, part), (std::uint8_t) (program & 0x7f) });
}

MidiSequence& MidiSequence::bankProgram (int part, int msb, int lsb, int program)
{
    // All three land on the same sample, where the buffer keeps them in the order added, so the
    // bank select comes before the program change.
    return cc (part, 0, msb).cc (part, 32, lsb).program (part, program);
}

MidiSequence& MidiSequence::pitchBend (int part, int value14)
{
    // The 14-bit value goes out low 7 bits first: 8192, the centre, becomes 0x00 then 0x40.
    return raw ({ statusByte (0xe0, part), (std::uint8_t) (value14 & 0x7f), (std::uint8_t) ((value14 >> 7) & 0x7f) });
}

MidiSequence& MidiSequence::channelPressure (int part, int pressure)
{
    return raw ({ statusByte (0xd0, part), (std::uint8_t) (pressure & 0x7f) });
}

MidiSequence& MidiSequence::rpn (int part, int number, int value14)
{
    juce::MidiBuffer messages;
    addRpn (messages, part, number, value14);

    // The senders' own sample positions are dropped; each event is re-added at the current
    // position, after anything already there.
    for (const auto event : messages)
        buffer.addEvent (event.data, event.numBytes, position);

    return *this;
}

MidiSequence& MidiSequence::nrpn (int part, int msb, int lsb, int value)
{
    juce::MidiBuffer messages;
    addNrpn (messages, part, msb, lsb, value);

    for (const auto event : messages)
        buffer.addEvent (event.data, event.numBytes, position);

    return *this;
}

MidiSequence& MidiSequence::raw (std::initializer_list<std::uint8_t> bytes)
{
    buffer.addEvent (bytes.begin(), (int) bytes.size(), position);
    return *this;
}
