#pragma once

#include "SynthState.h"

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** Performance files: the musical part of a state (the 16 parts with their
    drum-note edits and outputs, the effect and system settings) in a file of
    its own, as the saved-state tree in the framework's default XML text.

    Everything here runs on the message thread and touches no shared state.
*/

/** The extension of performance files, with its dot. */
inline constexpr const char* performanceExtension = ".orvperf";

/** The state without what belongs to the instance or the workstation: scale
    1.0, no mute or solo, the default sound bank, colour 0. Parts, outputs,
    effect and system settings are kept. */
SynthState asPerformance (SynthState state);

/** [message] Writes the performance form of a state. The text goes to a
    temporary file beside the target, which replaces the target only once
    every byte is on disk; false when anything failed, and then an existing
    file is left as it was and no partial file remains. */
bool writePerformance (const SynthState& state, const juce::File& file);

/** [message] Reads a performance, in performance form. Empty when the file
    cannot be read or is too large to be one, is not XML, or holds no state
    this version can read (another root, a newer version). */
std::optional<SynthState> readPerformance (const juce::File& file);
