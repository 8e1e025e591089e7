#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Creates a new, empty folder in the system's temporary folder and returns
    it. The name is made unique by the system, so test processes that run at
    the same moment never share one. */
juce::File createTemporaryFolder (const juce::String& prefix);
