#include "AppSettings.h"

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
    options.processLock = nullptr;
    return options;
}

int readDisplayColourSetting()
{
    const juce::PropertiesFile file (settingsFileOptions());
    const auto key = file.getValue ("displayColour", "amber");
    const juce::StringArray keys { "amber", "green", "blue", "violet" };
    return juce::jmax (0, keys.indexOf (key));    // indexOf compares case-sensitively
}
