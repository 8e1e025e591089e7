#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The editor's fonts: the framework's default typeface ("Regular", or
    "Bold" for titles and text buttons) and its default monospaced typeface
    for LCD values. Heights are in the panel's unscaled coordinates. */
namespace LookFonts
{
    /** [message] The default typeface, style "Regular". */
    juce::Font regular (float height);

    /** [message] The default typeface, style "Bold". */
    juce::Font bold (float height);

    /** [message] The default monospaced typeface, plain. */
    juce::Font monospaced (float height);
}
