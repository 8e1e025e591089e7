#pragma once

#include "SynthState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

//==============================================================================
/** The saved form of a SynthState: a tree of type "ORV1" with one "Part" per
    part (its drum-note edits as "DrumNote" children), then "Effects" and
    "System". Host projects and performance files both hold it.

    Both functions keep no state and run on whichever thread calls them.
*/

/** Builds the tree of a state. Attributes are set in a fixed order, which is
    the order they take in XML text; drum notes are written only where they
    differ from the part's defaults. */
juce::ValueTree synthStateToTree (const SynthState& state);

/** Reads a state from a tree, repairing missing, surplus and out-of-range
    content with defaults, clamps and fall-backs. Empty only for an invalid
    tree, a root of another type or a newer version. */
std::optional<SynthState> synthStateFromTree (const juce::ValueTree& tree);
