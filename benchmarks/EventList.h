#pragma once

#include "SongEvent.h"

#include <string>
#include <vector>

//==============================================================================
/** A song as every renderer of the benchmark plays it: the events of its MIDI
    file at fixed sample positions, and the length to render.

    Kept free of JUCE so that the FluidSynth reference process reads it with
    nothing else loaded.
*/
struct EventList
{
    std::vector<SongEvent> events;      // sorted by position; equal positions keep the file's order
    int64_t totalSamples = 0;
    double sampleRate = 48000.0;

    /** Writes the list as text, one event a line: position, then hex bytes. */
    bool save (const std::string& path) const;

    /** Reads what save() wrote; false when the file is missing or damaged. */
    bool load (const std::string& path);
};
