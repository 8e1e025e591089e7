#pragma once

#include "support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** Points HOME at an empty temporary folder for its lifetime, so the user's own
    application settings file is never read or written, and offers that folder's
    settings file to the test. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File folder() const           { return home; }

    /** Where the settings file must be: ~/.config/Orvanta/Orvanta.settings. */
    juce::File settingsFile() const     { return home.getChildFile (".config/Orvanta/Orvanta.settings"); }

    /** Replaces the settings file with this text, creating its folder. */
    void writeSettings (const juce::String& text) const;

    /** The settings file's text, or an empty text when there is none. */
    juce::String settingsText() const;

private:
    juce::File home;
    ScopedEnvironmentVariable homeVariable;
};

/** A settings file as the framework writes it, holding the given pairs. */
juce::String settingsXml (std::initializer_list<std::pair<const char*, const char*>> values);
