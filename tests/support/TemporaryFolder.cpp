/*
 * Lets mkdtemp turn the pattern's six trailing X's into a unique name and create the folder,
 * returning a default File on failure.
 */
#include "TemporaryFolder.h"

#include <cstdlib>

juce::File createTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String (pattern));
}
