// Fuzz target: bytes as the XML text of a saved plug-in state, read the way
// the processor restores one.

#include "FuzzStateChecks.h"
#include "state/SavedStateTree.h"
#include "state/StateXml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace FuzzStateChecks;

    const auto length = static_cast<int> (std::min (size, static_cast<size_t> (std::numeric_limits<int>::max() - 4)));

    // The UTF-8 decoder may look up to three bytes past a sequence cut off at
    // the end; zeros there stop it inside the copy.
    juce::MemoryBlock text (data, static_cast<size_t> (length));
    text.append ("\0\0\0\0", 4);

    const auto xml = parseStateXml (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), length));

    if (xml == nullptr)
        return 0;

    const auto state = synthStateFromTree (juce::ValueTree::fromXml (*xml));

    if (! state.has_value())
        return 0;

    requireWithinRanges (*state);

    // What was read is a state within the ranges, so it must survive a save.
    const auto again = synthStateFromTree (synthStateToTree (*state));
    require (again.has_value() && *again == *state, "a read state round-trips");
    return 0;
}
