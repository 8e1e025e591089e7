#pragma once

#include <cstdint>

//==============================================================================
/** One short MIDI message waiting in the editor-to-audio queue. */
struct MidiSlot
{
    uint8_t bytes[4];   // at most 3 are used
    int32_t length;     // 1..3
};
