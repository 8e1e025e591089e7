#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The machine-wide folder of the product: the synthesiser library, the
    default sound bank and the manuals live there.

    It is the child "Orvanta" of the system's common application-data folder;
    the environment variable ORVANTA_DATA_DIR names another folder in its
    place (per-user installs and tests).
*/
juce::File productDataFolder();
