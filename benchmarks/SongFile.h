#pragma once

#include "EventList.h"
#include "SongRecipe.h"

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/** The benchmark's Standard MIDI Files: written from a recipe, and read back
    the way the render host reads them, so that every renderer gets the same
    events at the same samples. */
namespace SongFile
{
    /** Writes a type-1 file, one track per channel behind a tempo track;
        the same recipe always gives the same bytes. */
    bool write (const SongRecipe& recipe, const juce::File& file);

    /** The file's events, tracks merged, at sample positions for a rate, and
        the length the render host renders: the last event plus the tail.
        Empty with totalSamples 0 when the file cannot be read. */
    EventList read (const juce::File& file, double sampleRate, double tailSeconds);
}
