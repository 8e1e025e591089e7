#pragma once

#include <juce_core/juce_core.h>

#include <vector>

//==============================================================================
/** Blocks played while the processor drains a whole-state transfer from its
    editor queue: the largest transfer there is (16 drum parts, every key
    edited) and a project restore of 16 parts with two edited kits.
    Nothing else plays, so the blocks' time is the drain's. */
class QueueDrain
{
public:
    enum class Transfer { largest, restore };

    struct Result
    {
        bool ok = false;
        juce::String error;
        int messages = 0;                   // the transfer's queued messages
        double queueSeconds = 0.0;          // message thread: applyPartStates or setStateInformation
        std::vector<double> blockSeconds;   // each processBlock until the engine held the transfer
    };

    /** The product folder (ORVANTA_DATA_DIR) must hold the default bank. */
    static Result run (Transfer transfer, double sampleRate, int blockSize);

    /** Messages of the transfer: 62 a part and 30 a key off its default. */
    static int messagesOf (Transfer transfer);
};
