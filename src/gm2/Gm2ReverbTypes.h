#pragma once

#include <array>
#include <cstddef>

//==============================================================================
/** A GM2 reverb type: its code (the value of the reverb-type NRPN and of the
    saved setting), its name, and the reverb time that choosing it sets. */
struct Gm2ReverbType
{
    int code;
    const char* name;
    int defaultTime;
};

inline constexpr int numGm2ReverbTypes = 6;

/** The GM2 reverb types. Codes 5, 6 and 7 are not types, so a code is not an
    index: the host's choice parameter and the menus use the row index. */
inline constexpr std::array<Gm2ReverbType, numGm2ReverbTypes> gm2ReverbTypes
{{
    // code, name, defaultTime
    {  0,  "Small Room",   44 },
    {  1,  "Medium Room",  50 },
    {  2,  "Large Room",   56 },
    {  3,  "Medium Hall",  64 },
    {  4,  "Large Hall",   64 },
    {  8,  "Plate",        50 },
}};

static_assert (gm2ReverbTypes.size() == 6);

/** The row index of the first type with this code, or -1 when no type has it. */
constexpr int gm2ReverbTypeIndex (int code) noexcept
{
    for (int i = 0; i < numGm2ReverbTypes; ++i)
        if (gm2ReverbTypes[static_cast<std::size_t> (i)].code == code)
            return i;

    return -1;
}

/** The first type with this code, or nullptr when no type has it. */
constexpr const Gm2ReverbType* findGm2ReverbType (int code) noexcept
{
    const auto index = gm2ReverbTypeIndex (code);
    return index < 0 ? nullptr : &gm2ReverbTypes[static_cast<std::size_t> (index)];
}
