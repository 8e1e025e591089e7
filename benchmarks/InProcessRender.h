#pragma once

#include "EventList.h"

#include "engine/StageTimes.h"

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
        double renderCpuSeconds = 0.0;      // the same, in CPU time of the process
        int voicePeak = 0;                  // SoundEngine::voicePeak at the end
        double voiceAverage = 0.0;          // SoundEngine::voicesNow after each block, averaged
        std::vector<double> blockSeconds;   // each processBlock call
        StageTimes stages;                  // filled when asked for
    };

    /** The product folder (ORVANTA_DATA_DIR) must hold the default bank.
        With measureStages the engine times its stages, at the cost of a few
        clock reads per pass. */
    static Result run (const EventList& song, int blockSize, bool measureStages = false);
};
