#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Cuts slots off the left of a strip of free pixels for a layout: each slot
    is as wide as asked but never wider than what remains, and never
    negative, so a layout squeezed below its size shrinks its last slots to
    nothing instead of overlapping. */
struct StripCutter
{
    int x;          // the left edge of what is still free
    int free;       // its width

    /** The next slot, of at most size pixels: [start, end). */
    juce::Range<int> take (int size)
    {
        const auto width = juce::jlimit (0, juce::jmax (0, free), size);
        const auto slot = juce::Range<int>::withStartAndLength (x, width);
        x += width;
        free -= width;
        return slot;
    }
};
