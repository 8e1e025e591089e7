#pragma once

//==============================================================================
/** Master volume, master tune and key shift. */
struct SystemSettings
{
    int masterVolume = 127;     // 0..127
    int masterTune   = 4400;    // A4 in tenths of a hertz, 4153..4662
    int keyShift     = 0;       // semitones, -24..24; melodic parts only

    bool operator== (const SystemSettings&) const = default;
};
