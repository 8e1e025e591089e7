#pragma once

#include "EventList.h"

#include <string>
#include <vector>

//==============================================================================
/** The reference a user would otherwise pick: FluidSynth alone through its own
    API, with its own reverb and chorus on and one stereo output, fed the same
    events at the same sample positions in blocks of the same size.

    Binds libfluidsynth.so.3 by itself and uses no JUCE, so that the process
    that runs it holds little besides the library and the bank.
*/
class FluidReference
{
public:
    struct Result
    {
        bool ok = false;
        std::string error;
        double loadSeconds = 0.0;       // settings, synthesiser and sfload: until the first note can play
        double renderSeconds = 0.0;     // the whole block loop, events included
        double renderCpuSeconds = 0.0;  // the same, in CPU time of the process
        int voicePeak = 0;              // most voices sounding after any render call
        int64_t samples = 0;
        std::vector<double> blockSeconds;   // each block, events included, in wall time
    };

    /** Loads the library, starts a synthesiser at the song's rate, loads the
        bank and renders the whole song. */
    static Result run (const std::string& bankPath, const EventList& song, int blockSize);
};
