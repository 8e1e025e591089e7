/*
 * Resolves the product's machine-wide data folder, letting an environment variable replace the
 * default location.
 */
#include "ProductFolder.h"

juce::File productDataFolder()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("ORVANTA_DATA_DIR", {});

    // A relative override is resolved against the working directory.
    if (overridden.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (overridden);

    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
               .getChildFile ("Orvanta");
}
