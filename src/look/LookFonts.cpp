/*
 * Builds the three editor fonts at the given height from the framework's default and default
 * monospaced typefaces.
 */
#include "LookFonts.h"

namespace LookFonts
{
    juce::Font regular (float height)      { return juce::Font (height, juce::Font::plain); }
    juce::Font bold (float height)         { return juce::Font (height, juce::Font::bold); }

    juce::Font monospaced (float height)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
    }
}
