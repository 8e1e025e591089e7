#pragma once

#include <cstdint>

//==============================================================================
/** One short MIDI message: a slot of the editor-to-audio queue, and what the
    engine plays at the start of a block before the host's events. */
struct MidiSlot
{
    uint8_t bytes[4];   // at most 3 are used
    int32_t length;     // 1..3
    bool joinsNext;     // the next slot belongs to the same edit: a block plays both or neither
};
