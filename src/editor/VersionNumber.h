#pragma once

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
/** Version texts as the maker's server and the product write them. */

/** This build's own version: the plug-in's, as the build sets it (the
    project's version in CMakeLists.txt), so the editor, the update check and
    the host all see the same. */
inline constexpr const char* currentVersion = JucePlugin_VersionString;

/** [any] The first three dot-separated numbers of a version text; an empty
    or missing piece counts 0 and pieces past the third are ignored, so
    "1.10" is 1.10.0 and "1.2.1.9" is 1.2.1. */
std::array<int, 3> parseVersion (const juce::String& text);

/** [any] True when the first text names a later version than the second,
    compared number by number from the first. */
bool isNewerVersion (const juce::String& candidate, const juce::String& installed);
