#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/*  The per-user application settings file, ~/.config/Orvanta/Orvanta.settings:
    the UI language of every editor in a process and the display colour that
    new instances start with. Nothing else is kept there.

    Every access builds a PropertiesFile, uses it for one key and destroys it,
    so each read sees the file as it is on disk and instances in other
    processes see a change the next time they read. A missing, unreadable or
    damaged file reads as empty; a file that cannot be written leaves the
    change to the running process. All of it runs on the message thread.
*/

/** The keys of the settings file. */
namespace SettingsKeys
{
    inline constexpr const char* language      = "language";        // "en", "fr", "de", "es", "it", "pt"
    inline constexpr const char* displayColour = "displayColour";   // "amber", "green", "blue", "violet"
}

/** [any] The options every reader and writer of the settings file uses. */
juce::PropertiesFile::Options settingsFileOptions();

/** [message] The text stored under a key, or the fallback when the key is
    absent or the file cannot be read. Never writes. */
juce::String readSetting (const juce::String& key, const juce::String& fallback);

/** [message] Stores a value under a key and puts the file on disk before
    returning (the save delay of the options is never waited for); the other
    key stays as the file held it. A value the file already holds rewrites
    nothing. Returns false when the file could not be written, which callers
    may ignore: nothing is reported to the user. */
bool writeSetting (const juce::String& key, const juce::String& value);

/** [message] The display colour new instances start with: 0 amber, 1 green,
    2 blue, 3 violet. The stored text is compared exactly, so anything else
    (another letter case included) and a missing key read as amber. */
int readDisplayColourSetting();

/** [message] Stores the display colour (0..3, clamped) for instances created
    later. Returns false when the file could not be written. */
bool writeDisplayColourSetting (int colour);
