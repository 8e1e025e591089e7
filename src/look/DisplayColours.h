#pragma once

#include <array>
#include <cstdint>

//==============================================================================
/** One of the four display colours the user picks from. The index in
    displayColours is what the plug-in state and the processor keep; the key
    is what the settings file stores; the label is what the swatches show. */
struct DisplayColour
{
    const char* key;
    const char* label;
    std::uint32_t argb;
};

inline constexpr std::array<DisplayColour, 4> displayColours
{{
    //  key       label      colour
    { "amber",  "Amber",  0xFFFFB547 },
    { "green",  "Green",  0xFF52F29A },
    { "blue",   "Blue",   0xFF4CB8FF },
    { "violet", "Violet", 0xFFFF6AD5 },
}};
