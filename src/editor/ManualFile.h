#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The PDF manuals in the product folder, one per UI language:
    "Orvanta - " + the manual's name in that language + ".pdf". */

/** [any] The manual's name in a UI language (0..5, as Lang numbers them;
    out of range reads as English). */
juce::String manualName (int language);

/** [any] The manual to open for a UI language: the language's own file when
    it exists in the folder, otherwise the English one, whether or not that
    exists (callers report its path when it is missing). */
juce::File manualFile (const juce::File& folder, int language);
