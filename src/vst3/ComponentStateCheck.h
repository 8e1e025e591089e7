#pragma once

#include "state/SynthState.h"
#include "vst3/Vst3Sdk.h"

#include <pluginterfaces/base/ibstream.h>

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** The check every state stream a host hands in passes before JUCE's wrapper
    reads it. JUCE trusts the length fields of the component's state; a
    damaged one makes it read far outside the block, allocate without bound
    or recurse without end. So a stream is read whole (up to a limit), every
    length field in it is checked, and only a stream that passes reaches
    JUCE, as a copy in memory: JUCE then reads exactly the checked bytes.

    A component state, as JUCE 7 writes it:

    | bytes | what |
    |---|---|
    | P | the processor's state block ("VC2!", text length, XML text, zero) |
    | 8 | zero |
    | V | JUCE's private data: a ValueTree in JUCE's binary form (the "Bypass" flag) |
    | 8 | V, little-endian |
    | 15 | "JUCEPrivateData" |

    A state without the last three parts (no "JUCEPrivateData" at its end)
    is the processor's block alone, as JUCE reads it.

    [message] Every call: hosts save and restore state on their main thread.
*/
class ComponentStateCheck
{
public:
    /** Longest state read from a host: far beyond what the plug-in writes. */
    static constexpr size_t maxStateBytes = 16 * 1024 * 1024;

    /** The stream's bytes from its start, or nothing when it cannot be read
        from its start or holds more than maxStateBytes. */
    static std::optional<juce::MemoryBlock> readWhole (Steinberg::IBStream* stream);

    /** The state in a component state, or nothing when its structure is
        damaged anywhere or the processor would not accept its block. */
    static std::optional<SynthState> readComponentState (const juce::MemoryBlock& bytes);

    /** Whether JUCE's private data (V above) is a complete ValueTree in
        JUCE's binary form, every count and length within its bytes and its
        strings UTF-8, and nothing behind it. */
    static bool isWellFormedValueTree (const void* data, size_t size);
};
