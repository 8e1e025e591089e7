/*
 * Ties a temporary folder's lifetime to a HOME variable that names it. The destructor deletes the
 * folder, and the settings helpers read and write the fixed settings path below it.
 */
#include "TemporaryHome.h"
#include "TemporaryFolder.h"

// home is declared before homeVariable, so it is already initialised when its path is passed to
// the variable.
TemporaryHome::TemporaryHome()
    : home (createTemporaryFolder ("orvanta-home")),
      homeVariable ("HOME", home.getFullPathName())
{
}

TemporaryHome::~TemporaryHome()
{
    home.deleteRecursively();
}

void TemporaryHome::writeSettings (const juce::String& text) const
{
    // The .config/Orvanta folders are created first so the file has a folder to be written into.
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText (text);
}

juce::String TemporaryHome::settingsText() const
{
    return settingsFile().existsAsFile() ? settingsFile().loadFileAsString() : juce::String();
}

juce::String settingsXml (std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::XmlElement properties ("PROPERTIES");

    for (const auto& [name, value] : values)
    {
        auto* element = properties.createNewChildElement ("VALUE");
        element->setAttribute ("name", name);
        // fromUTF8 keeps any non-ASCII characters in a value intact.
        element->setAttribute ("val", juce::String::fromUTF8 (value));
    }

    return properties.toString();
}
