#pragma once

#include <array>
#include <cstddef>

//==============================================================================
/** A GM2 chorus type: its code (the value of the chorus-type NRPN and of the
    saved setting), its name, and the rate, depth, feedback and send to reverb
    that choosing it sets. */
struct Gm2ChorusType
{
    int code;
    const char* name;
    int rate;
    int depth;
    int feedback;
    int sendToReverb;
};

inline constexpr int numGm2ChorusTypes = 6;

/** The GM2 chorus types; the host's choice parameter and the menus list them
    in this order. */
inline constexpr std::array<Gm2ChorusType, numGm2ChorusTypes> gm2ChorusTypes
{{
    // code, name, rate, depth, feedback, sendToReverb
    {  0,  "Chorus 1",   3,     5,     0,       0 },
    {  1,  "Chorus 2",   9,    19,     5,       0 },
    {  2,  "Chorus 3",   3,    19,     8,       0 },
    {  3,  "Chorus 4",   9,    16,    16,       0 },
    {  4,  "FB Chorus",  2,    24,    64,       0 },
    {  5,  "Flanger",    1,     5,   112,       0 },
}};

static_assert (gm2ChorusTypes.size() == 6);

/** The row index of the first type with this code, or -1 when no type has it. */
constexpr int gm2ChorusTypeIndex (int code) noexcept
{
    for (int i = 0; i < numGm2ChorusTypes; ++i)
        if (gm2ChorusTypes[static_cast<std::size_t> (i)].code == code)
            return i;

    return -1;
}

/** The first type with this code, or nullptr when no type has it. */
constexpr const Gm2ChorusType* findGm2ChorusType (int code) noexcept
{
    const auto index = gm2ChorusTypeIndex (code);
    return index < 0 ? nullptr : &gm2ChorusTypes[static_cast<std::size_t> (index)];
}
