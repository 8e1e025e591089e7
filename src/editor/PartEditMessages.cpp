/*
 * Builds the MIDI that the part-edit page sends. Part indices are clamped into status bytes, and
 * tuning and modulation values are scaled to 14-bit RPN values. The reset and kit-reselect
 * sequences are appended at sample position 0 of the caller's buffer, so a whole edit can be sent
 * as one group.
 */
#include "PartEditMessages.h"

#include "plugin/ParameterMessages.h"

namespace
{
    int channelIndex (int part)     { return juce::jlimit (0, 15, part); }

    void addController (juce::MidiBuffer& buffer, int part, int controller, int value)
    {
        buffer.addEvent (partController (part, controller, value), 0);
    }
}

int fineTuneRpnValue (int fine)
{
    // For example, fine 114 gives round(50 × 81.92) + 8192 = 12288, and fine 14 gives 4096; the
    // clamp keeps other input within 14 bits.
    return juce::jlimit (0, 16383, juce::roundToInt ((fine - 64) * 81.92) + 8192);
}

int modDepthRpnValue (int modDepth)
{
    return juce::jlimit (0, 16383, juce::roundToInt (modDepth * 50.0 / 37.0 * 1.28));
}

juce::MidiMessage partController (int part, int controller, int value)
{
    return juce::MidiMessage (0xB0 | channelIndex (part), controller & 0x7F, value & 0x7F);
}

void addPartResetMessages (juce::MidiBuffer& buffer, int part)
{
    const PartState d;
    // addRpn and addNrpn take the 1-based channel, while addController takes the part index.
    const auto channel = channelIndex (part) + 1;

    for (int i = 0; i < PartState::numSoundControllers; ++i)
        addController (buffer, part, 71 + i, 64);

    addNrpn (buffer, channel, eqNrpnMsb, eqOnNrpn, 0);

    for (const auto lsb : eqBandNrpn)
        addNrpn (buffer, channel, eqNrpnMsb, lsb, 64);

    addRpn (buffer, channel, 2, d.coarse * 128);
    addRpn (buffer, channel, 1, fineTuneRpnValue (d.fine));
    addRpn (buffer, channel, 0, d.bendRange * 128);
    addRpn (buffer, channel, 5, modDepthRpnValue (d.modDepth));

    // CC127 with 0 asks for poly mode, and CC65 with 0 turns portamento off.
    addController (buffer, part, 127, 0);
    addController (buffer, part, 65, 0);
    addController (buffer, part, 5, d.portamentoTime);
}

void addKitReselectMessages (juce::MidiBuffer& buffer, int part, const PartState& kit)
{
    addController (buffer, part, 0, 120);
    addController (buffer, part, 32, kit.bankLsb);
    buffer.addEvent (juce::MidiMessage::programChange (channelIndex (part) + 1, kit.program & 0x7F), 0);
}
