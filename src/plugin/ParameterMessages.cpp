/*
 * Builds the controller and program-change messages that set a part's parameters: single NRPNs and
 * RPNs, and the whole sequence that restores one part. The MidiSink overloads do all the work. The
 * MidiBuffer overloads wrap the buffer in a BufferSink, which appends each message at sample 0,
 * and forward to them. Every controller number and value is cut to its low 7 bits, and part
 * numbers 1..16 become channel indices 0..15.
 */
#include "ParameterMessages.h"

#include "state/PartState.h"

namespace
{
    void addController (MidiSink& sink, int channelIndex, int controller, int value)
    {
        // The masks wrap rather than clamp: a value of 200 is sent as 72.
        const uint8_t bytes[3] = { (uint8_t) (0xb0 | channelIndex), (uint8_t) (controller & 0x7f), (uint8_t) (value & 0x7f) };
        sink.add (bytes, 3);
    }

    int channelIndexOf (int part)
    {
        // Part 1 gives channel index 0; a part of 0 or less clamps to 0, and 17 or more to 15.
        return juce::jlimit (0, 15, part - 1);
    }

    class BufferSink  : public MidiSink
    {
    public:
        explicit BufferSink (juce::MidiBuffer& b) noexcept  : buffer (b) {}

        // Events added at the same sample stay in the order they were added, so a sequence keeps
        // its order in the buffer.
        void add (const uint8_t* bytes, int length) override    { buffer.addEvent (bytes, length, 0); }

    private:
        juce::MidiBuffer& buffer;
    };
}

void addNrpn (juce::MidiBuffer& buffer, int part, int msb, int lsb, int value)
{
    BufferSink sink (buffer);
    addNrpn (sink, part, msb, lsb, value);
}

void addRpn (juce::MidiBuffer& buffer, int part, int rpn, int value14)
{
    BufferSink sink (buffer);
    addRpn (sink, part, rpn, value14);
}

void addPartStateMessages (juce::MidiBuffer& buffer, int part, const PartState& state)
{
    BufferSink sink (buffer);
    addPartStateMessages (sink, part, state);
}

//==============================================================================
void addNrpn (MidiSink& sink, int part, int msb, int lsb, int value)
{
    const auto channel = channelIndexOf (part);
    addController (sink, channel, 99, msb);
    addController (sink, channel, 98, lsb);
    addController (sink, channel, 6, value);
    addController (sink, channel, 101, 127);
    addController (sink, channel, 100, 127);
}

void addRpn (MidiSink& sink, int part, int rpn, int value14)
{
    const auto channel = channelIndexOf (part);
    addController (sink, channel, 101, 0);
    addController (sink, channel, 100, rpn);
    // value14 >> 7 is the MSB; CC38 gets the low 7 bits through addController's mask. For example,
    // 8192 sends CC6 64 and CC38 0.
    addController (sink, channel, 6, value14 >> 7);
    addController (sink, channel, 38, value14);
    addController (sink, channel, 101, 127);
    addController (sink, channel, 100, 127);
}

void addPartStateMessages (MidiSink& sink, int part, const PartState& p)
{
    const auto channel = channelIndexOf (part);

    // Built once, because it may be sent twice below.
    const uint8_t programChange[2] = { (uint8_t) (0xc0 | channel), (uint8_t) (p.program & 0x7f) };

    // A bank other than the two GM2 banks leaves the receiver's drum flag as
    // it was, so a melodic part on one is first made melodic.
    if (! p.drum && p.bankMsb != 120 && p.bankMsb != 121)
    {
        // The program change is needed here because a bank select only takes effect with a program
        // change, as PartStateReader::read shows.
        addController (sink, channel, 0, 121);
        sink.add (programChange, 2);
    }

    // A drum part always selects the drum bank; a melodic part never does.
    addController (sink, channel, 0, p.drum ? 120 : (p.bankMsb == 120 ? 121 : p.bankMsb));
    addController (sink, channel, 32, p.bankLsb);
    sink.add (programChange, 2);

    addController (sink, channel, 7, p.level);
    addController (sink, channel, 10, p.pan);
    addController (sink, channel, 91, p.reverb);
    addController (sink, channel, 93, p.chorus);

    for (int i = 0; i < PartState::numSoundControllers; ++i)
        addController (sink, channel, 71 + i, p.soundControllers()[i]);

    addNrpn (sink, part, 88, 32, p.eqOn ? 127 : 0);
    addNrpn (sink, part, 88, 34, p.eqBass);
    addNrpn (sink, part, 88, 39, p.eqMid);
    addNrpn (sink, part, 88, 36, p.eqTreble);

    // The receiving side inverts these two conversions exactly over the
    // fields' whole ranges.
    addRpn (sink, part, 0, p.bendRange << 7);
    // A fine value of 64 gives 8192, the centre. 0 gives -5243 + 8192 = 2949, and 127 gives 5161 +
    // 8192 = 13353.
    addRpn (sink, part, 1, juce::jlimit (0, 16383, juce::roundToInt ((p.fine - 64) * 81.92) + 8192));
    addRpn (sink, part, 2, p.coarse << 7);
    // A modDepth of 37 gives 37 * 50 / 37 * 1.28 = 64, which sends CC6 0 and CC38 64.
    addRpn (sink, part, 5, juce::jlimit (0, 16383, juce::roundToInt (p.modDepth * 50.0 / 37.0 * 1.28)));

    // The reader picks the mode by controller number alone, so the values sent here make no
    // difference to it.
    if (p.mono)
        addController (sink, channel, 126, 1);
    else
        addController (sink, channel, 127, 0);

    addController (sink, channel, 5, p.portamentoTime);
    addController (sink, channel, 65, p.portamento ? 127 : 0);

    for (int n = 0; n < PartState::numDrumNotes; ++n)
    {
        const auto& note = p.drumNotes[(size_t) n];

        // Drum notes at their defaults send nothing. Each edited note adds six NRPNs of five
        // messages each, which is where the 30 a note comes from.
        if (note == p.defaultDrumNote (n))
            continue;

        //                       msb  value
        const int values[][2] = { { 24, note.coarse },
                                  { 25, note.fine },
                                  { 26, note.level },
                                  { 28, note.pan },
                                  { 29, note.reverb },
                                  { 30, note.chorus } };

        // The drum note's number goes out as the NRPN LSB, and the MSB selects the note parameter.
        for (const auto& [msb, value] : values)
            addNrpn (sink, part, msb, n, value);
    }
}
