#pragma once

#include "SynthState.h"

#include <optional>

//==============================================================================
/** The saved plug-in state as the host stores it: the framework's binary
    wrapper ("VC2!", the text's length, the XML text on one line, a zero
    byte) around the saved-state tree.

    A "HostValues" element (StateIds::hostValuesType) may follow the tree's
    own: the processor's record of host parameters that the host left
    between two settings (HostParameters::valuesBetweenSettings). It is
    written when given and handed back when asked for; the state itself
    never depends on it.

    Both functions keep no state and run on whichever thread calls them.
*/
void writeStateBlock (const SynthState& state, juce::MemoryBlock& destination,
                      const juce::ValueTree& hostValues = {});

/** The state in a host's block, or nothing when the block fails the wrapper's
    checks, its text is not UTF-8 XML the reader accepts, or the tree is not
    a state this version reads. A length field larger than the data reads the
    text that is there. */
std::optional<SynthState> readStateBlock (const void* data, int sizeInBytes,
                                         juce::ValueTree* hostValues = nullptr);
