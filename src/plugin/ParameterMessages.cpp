#include "ParameterMessages.h"

#include "state/PartState.h"

namespace
{
    void addController (juce::MidiBuffer& buffer, int channelIndex, int controller, int value)
    {
        const uint8_t bytes[3] = { (uint8_t) (0xb0 | channelIndex), (uint8_t) (controller & 0x7f), (uint8_t) (value & 0x7f) };
        buffer.addEvent (bytes, 3, 0);
    }

    int channelIndexOf (int part)
    {
        return juce::jlimit (0, 15, part - 1);
    }
}

void addNrpn (juce::MidiBuffer& buffer, int part, int msb, int lsb, int value)
{
    const auto channel = channelIndexOf (part);
    addController (buffer, channel, 99, msb);
    addController (buffer, channel, 98, lsb);
    addController (buffer, channel, 6, value);
    addController (buffer, channel, 101, 127);
    addController (buffer, channel, 100, 127);
}

void addRpn (juce::MidiBuffer& buffer, int part, int rpn, int value14)
{
    const auto channel = channelIndexOf (part);
    addController (buffer, channel, 101, 0);
    addController (buffer, channel, 100, rpn);
    addController (buffer, channel, 6, value14 >> 7);
    addController (buffer, channel, 38, value14);
    addController (buffer, channel, 101, 127);
    addController (buffer, channel, 100, 127);
}

void addPartStateMessages (juce::MidiBuffer& buffer, int part, const PartState& p)
{
    const auto channel = channelIndexOf (part);

    const uint8_t programChange[2] = { (uint8_t) (0xc0 | channel), (uint8_t) (p.program & 0x7f) };

    // A bank other than the two GM2 banks leaves the receiver's drum flag as
    // it was, so a melodic part on one is first made melodic.
    if (! p.drum && p.bankMsb != 120 && p.bankMsb != 121)
    {
        addController (buffer, channel, 0, 121);
        buffer.addEvent (programChange, 2, 0);
    }

    // A drum part always selects the drum bank; a melodic part never does.
    addController (buffer, channel, 0, p.drum ? 120 : (p.bankMsb == 120 ? 121 : p.bankMsb));
    addController (buffer, channel, 32, p.bankLsb);
    buffer.addEvent (programChange, 2, 0);

    addController (buffer, channel, 7, p.level);
    addController (buffer, channel, 10, p.pan);
    addController (buffer, channel, 91, p.reverb);
    addController (buffer, channel, 93, p.chorus);

    for (int i = 0; i < PartState::numSoundControllers; ++i)
        addController (buffer, channel, 71 + i, p.soundControllers()[i]);

    addNrpn (buffer, part, 88, 32, p.eqOn ? 127 : 0);
    addNrpn (buffer, part, 88, 34, p.eqBass);
    addNrpn (buffer, part, 88, 39, p.eqMid);
    addNrpn (buffer, part, 88, 36, p.eqTreble);

    // The receiving side inverts these two conversions exactly over the
    // fields' whole ranges.
    addRpn (buffer, part, 0, p.bendRange << 7);
    addRpn (buffer, part, 1, juce::jlimit (0, 16383, juce::roundToInt ((p.fine - 64) * 81.92) + 8192));
    addRpn (buffer, part, 2, p.coarse << 7);
    addRpn (buffer, part, 5, juce::jlimit (0, 16383, juce::roundToInt (p.modDepth * 50.0 / 37.0 * 1.28)));

    if (p.mono)
        addController (buffer, channel, 126, 1);
    else
        addController (buffer, channel, 127, 0);

    addController (buffer, channel, 5, p.portamentoTime);
    addController (buffer, channel, 65, p.portamento ? 127 : 0);

    for (int n = 0; n < PartState::numDrumNotes; ++n)
    {
        const auto& note = p.drumNotes[(size_t) n];

        if (note == p.defaultDrumNote (n))
            continue;

        //                       msb  value
        const int values[][2] = { { 24, note.coarse },
                                  { 25, note.fine },
                                  { 26, note.level },
                                  { 28, note.pan },
                                  { 29, note.reverb },
                                  { 30, note.chorus } };

        for (const auto& [msb, value] : values)
            addNrpn (buffer, part, msb, n, value);
    }
}
