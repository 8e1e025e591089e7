#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/** The per-user application settings file: the UI language and the display
    colour new instances start with. Every access opens the file for one key
    and closes it again, so instances and hosts see each other's changes. */
juce::PropertiesFile::Options settingsFileOptions();

/** [message] The display colour index stored in the settings file: 0 amber,
    1 green, 2 blue, 3 violet; anything else (or nothing) reads as amber. */
int readDisplayColourSetting();
