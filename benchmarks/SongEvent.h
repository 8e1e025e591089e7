#pragma once

#include <cstdint>
#include <vector>

//==============================================================================
/** One MIDI message of a song at the sample where every renderer must apply it. */
struct SongEvent
{
    int64_t position = 0;               // in samples from the start of the song
    std::vector<uint8_t> bytes;         // a complete message; system exclusive keeps F0 ... F7
};
