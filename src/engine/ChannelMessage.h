#pragma once

#include <cstdint>

//==============================================================================
/** Whether a message is a whole channel message: a channel status byte and
    all of its data bytes, none of them a status byte. System exclusive and
    system messages are not for the parts, a data byte without a status byte
    is no message, and a channel message short of its data bytes or with a
    status byte where data belongs is damaged: read as if whole it would set
    a level to 0 or wipe a kit's edits, so it is ignored whole. */
inline bool isWholeChannelMessage (const uint8_t* data, int numBytes) noexcept
{
    if (numBytes < 1 || data[0] >= 0xf0 || data[0] < 0x80)
        return false;

    const auto type = data[0] & 0xf0;
    const auto dataBytes = type == 0xc0 || type == 0xd0 ? 1 : 2;

    if (numBytes < 1 + dataBytes)
        return false;

    for (int i = 1; i <= dataBytes; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}
