// Fuzz target: bytes as the contents of a performance file.

#include "FuzzStateChecks.h"
#include "state/PerformanceFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace FuzzStateChecks;

    // One scratch file for the whole run, removed when the process ends.
    static const juce::TemporaryFile scratch (performanceExtension);
    const auto& file = scratch.getFile();

    // Plain stdio: the framework's stream syncs the file to disk on flush,
    // which would slow the run down a hundredfold.
    auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    require (out != nullptr, "scratch file opens");
    require (size == 0 || std::fwrite (data, 1, size, out) == size, "scratch file takes the input");
    require (std::fclose (out) == 0, "scratch file written");

    if (const auto state = readPerformance (file))
    {
        requireWithinRanges (*state);
        requirePerformanceForm (*state);
    }

    return 0;
}
