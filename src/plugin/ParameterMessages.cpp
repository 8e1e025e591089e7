#include "ParameterMessages.h"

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
