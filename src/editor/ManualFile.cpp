/*
 * Finds a manual PDF in a folder by a fixed per-language file name, falling back to the first name
 * when the language is out of range or its file is missing.
 */
#include "ManualFile.h"

#include <array>

namespace
{
    //                                            language
    constexpr std::array<const char*, 6> names { "Manual",        // English
                                                 "Manuel",        // French
                                                 "Handbuch",      // German
                                                 "Manual (ES)",   // Spanish
                                                 "Manuale",       // Italian
                                                 "Manual (PT)" }; // Portuguese

    juce::File namedManual (const juce::File& folder, const juce::String& name)
    {
        // Example: name "Manuel" gives a child file ending in " - Manuel.pdf".
        return folder.getChildFile ("Orvanta - " + name + ".pdf");
    }
}

juce::String manualName (int language)
{
    // An out-of-range language, negative included, takes the first name.
    return juce::isPositiveAndBelow (language, (int) names.size()) ? names[(size_t) language] : names[0];
}

juce::File manualFile (const juce::File& folder, int language)
{
    const auto own = namedManual (folder, manualName (language));
    // The fallback file is returned whether or not it exists.
    return own.existsAsFile() ? own : namedManual (folder, manualName (0));
}
