#pragma once

#include "EventList.h"

#include <juce_core/juce_core.h>

#include <vector>

//==============================================================================
/** Our engine in this process: a fresh ORV1Processor with all four outputs,
    prepared as a host prepares it, playing a song block by block. */
class InProcessRender
{
public:
    struct Result
    {
        bool ok = false;
        juce::String error;
        double loadSeconds = 0.0;           // prepareToPlay: the engine start with its bank load
        double renderSeconds = 0.0;         // the whole block loop, events included
        int voicePeak = 0;                  // SoundEngine::voicePeak at the end
        std::vector<double> blockSeconds;   // each processBlock call
    };

    /** The product folder (ORVANTA_DATA_DIR) must hold the default bank. */
    static Result run (const EventList& song, int blockSize);
};
