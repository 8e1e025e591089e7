// Fuzz target: a saved plug-in state block (or bytes as its XML text), read
// the way the processor restores one.

#include "FuzzStateChecks.h"
#include "state/StateBlock.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace FuzzStateChecks;

    const auto length = static_cast<int> (std::min (size, static_cast<size_t> (std::numeric_limits<int>::max() - 16)));

    // Input that starts like a block is taken as the host's block, wrapper
    // and all; anything else becomes the text of a well-formed block, so the
    // fuzzer spends its time in the XML and the tree rather than the magic.
    std::optional<SynthState> state;

    if (length >= 4 && std::memcmp (data, "VC2!", 4) == 0)
    {
        state = readStateBlock (data, length);
    }
    else
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt (length);
        out.write (data, static_cast<size_t> (length));
        out.writeByte (0);
        out.flush();
        state = readStateBlock (block.getData(), static_cast<int> (block.getSize()));
    }

    if (! state.has_value())
        return 0;

    requireWithinRanges (*state);

    // What was read is a state within the ranges, so it must survive a save
    // and a read of the block the processor would write.
    juce::MemoryBlock saved;
    writeStateBlock (*state, saved);
    const auto again = readStateBlock (saved.getData(), static_cast<int> (saved.getSize()));
    require (again.has_value() && *again == *state, "a read state round-trips through its block");
    return 0;
}
