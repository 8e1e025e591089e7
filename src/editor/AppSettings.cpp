#include "AppSettings.h"

#include <array>

namespace
{
    // The texts stored for the display colours, by index.
    constexpr std::array<const char*, 4> displayColourKeys { "amber", "green", "blue", "violet" };
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvanta";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // JUCE puts a Linux folderName below the home folder; per-user settings
    // belong in the application-data folder, ~/.config.
    options.folderName = ".config/Orvanta";
   #else
    options.folderName = "Orvanta";
   #endif
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;   // two processes writing at once are not coordinated
    return options;
}

juce::String readSetting (const juce::String& key, const juce::String& fallback)
{
    // Nothing is set, so destroying the file object writes nothing.
    const juce::PropertiesFile file (settingsFileOptions());
    return file.getValue (key, fallback);
}

bool writeSetting (const juce::String& key, const juce::String& value)
{
    // Building the file object reads the file as it is now, so the other key
    // is written back unchanged. setValue marks the file changed only when the
    // value differs; the save then happens here, not 3 s later on a timer that
    // the object would not live to see.
    juce::PropertiesFile file (settingsFileOptions());
    file.setValue (key, value);

    const juce::ScopedLock lock (file.getLock());
    const bool saved = file.saveIfNeeded();

    // A failed save leaves the file marked changed, and the destructor would
    // try once more; there is nothing left to gain from that.
    file.setNeedsToBeSaved (false);
    return saved;
}

int readDisplayColourSetting()
{
    const auto key = readSetting (SettingsKeys::displayColour, displayColourKeys[0]);

    for (size_t i = 0; i < displayColourKeys.size(); ++i)
        if (key == displayColourKeys[i])   // exact: "Green" is not a key
            return (int) i;

    return 0;
}

bool writeDisplayColourSetting (int colour)
{
    const auto index = (size_t) juce::jlimit (0, (int) displayColourKeys.size() - 1, colour);
    return writeSetting (SettingsKeys::displayColour, displayColourKeys[index]);
}
