#pragma once

#include <array>

//==============================================================================
/** A GM2 variation sound (bank MSB 121, bank LSB = variation) and the preset
    of the sound bank that plays it. A row whose sfBank is 0 and whose
    sfProgram is its own program plays the capital sound itself. */
struct Gm2Sound
{
    int program;
    int variation;
    int sfBank;
    int sfProgram;
};

inline constexpr int numGm2Sounds = 127;

/** Every GM2 variation sound, sorted by program and then variation; each
    program's variations run 1, 2, 3 ... without gaps. Programs that are absent
    have no variations. Four rows borrow the preset of another program: 5/3,
    5/4, 28/3 and 46/1. */
inline constexpr std::array<Gm2Sound, numGm2Sounds> gm2Sounds
{{
    // program, variation, sfBank, sfProgram
    {   0,  1,   0,   0 },
    {   0,  2,   0,   0 },
    {   1,  1,   0,   1 },
    {   2,  1,   0,   2 },
    {   3,  1,   0,   3 },
    {   4,  1,   8,   4 },
    {   4,  2,   0,   4 },
    {   4,  3,   0,   4 },
    {   5,  1,   8,   5 },
    {   5,  2,   0,   5 },
    {   5,  3,   0,   4 },
    {   5,  4,   8,   4 },
    {   6,  1,   8,   6 },
    {   6,  2,   0,   6 },
    {   6,  3,   0,   6 },
    {   7,  1,   0,   7 },
    {  11,  1,   0,  11 },
    {  12,  1,   0,  12 },
    {  14,  1,   8,  14 },
    {  14,  2,   9,  14 },
    {  16,  1,   8,  16 },
    {  16,  2,   0,  16 },
    {  16,  3,   0,  16 },
    {  17,  1,   8,  17 },
    {  17,  2,   0,  17 },
    {  19,  1,   8,  19 },
    {  19,  2,   0,  19 },
    {  20,  1,   0,  20 },
    {  21,  1,   8,  21 },
    {  24,  1,   8,  24 },
    {  24,  2,   0,  24 },
    {  24,  3,   0,  24 },
    {  25,  1,   8,  25 },
    {  25,  2,  16,  25 },
    {  25,  3,   0,  25 },
    {  26,  1,   8,  26 },
    {  27,  1,   0,  27 },
    {  27,  2,  12,  27 },
    {  28,  1,   8,  28 },
    {  28,  2,   8,  28 },
    {  28,  3,   0,  26 },
    {  29,  1,   0,  29 },
    {  30,  1,   8,  30 },
    {  30,  2,   0,  30 },
    {  31,  1,   8,  31 },
    {  33,  1,   0,  33 },
    {  38,  1,   1,  38 },
    {  38,  2,   8,  38 },
    {  38,  3,   0,  38 },
    {  38,  4,   0,  38 },
    {  39,  1,   8,  39 },
    {  39,  2,   0,  39 },
    {  39,  3,  11,  39 },
    {  40,  1,   0,  40 },
    {  46,  1,   0,  15 },
    {  48,  1,  12,  48 },
    {  48,  2,   0,  48 },
    {  50,  1,   8,  50 },
    {  52,  1,   0,  52 },
    {  53,  1,   0,  53 },
    {  54,  1,   0,  54 },
    {  55,  1,   0,  55 },
    {  55,  2,   0,  55 },
    {  55,  3,   0,  55 },
    {  56,  1,   1,  56 },
    {  57,  1,   1,  57 },
    {  57,  2,   0,  57 },
    {  59,  1,   0,  59 },
    {  60,  1,   1,  60 },
    {  61,  1,   8,  61 },
    {  62,  1,   8,  62 },
    {  62,  2,   0,  62 },
    {  62,  3,   0,  62 },
    {  63,  1,   8,  63 },
    {  63,  2,   0,  63 },
    {  80,  1,   1,  80 },
    {  80,  2,   8,  80 },
    {  81,  1,   1,  81 },
    {  81,  2,   8,  81 },
    {  81,  3,   0,  81 },
    {  81,  4,   0,  81 },
    {  84,  1,   0,  84 },
    {  87,  1,   0,  87 },
    {  89,  1,   0,  89 },
    {  91,  1,   0,  91 },
    {  98,  1,   1,  98 },
    { 102,  1,   0, 102 },
    { 102,  2,   2, 102 },
    { 104,  1,   0, 104 },
    { 107,  1,   8, 107 },
    { 115,  1,   8, 115 },
    { 116,  1,   8, 116 },
    { 117,  1,   8, 117 },
    { 118,  1,   8, 118 },
    { 118,  2,   0, 118 },
    { 120,  1,   1, 120 },
    { 120,  2,   2, 120 },
    { 121,  1,   1, 121 },
    { 122,  1,   1, 122 },
    { 122,  2,   2, 122 },
    { 122,  3,   3, 122 },
    { 122,  4,   4, 122 },
    { 122,  5,   5, 122 },
    { 123,  1,   1, 123 },
    { 123,  2,   2, 123 },
    { 123,  3,   3, 123 },
    { 124,  1,   1, 124 },
    { 124,  2,   2, 124 },
    { 124,  3,   3, 124 },
    { 124,  4,   4, 124 },
    { 124,  5,   5, 124 },
    { 125,  1,   1, 125 },
    { 125,  2,   2, 125 },
    { 125,  3,   3, 125 },
    { 125,  4,   4, 125 },
    { 125,  5,   5, 125 },
    { 125,  6,   6, 125 },
    { 125,  7,   7, 125 },
    { 125,  8,   8, 125 },
    { 126,  1,   1, 126 },
    { 126,  2,   2, 126 },
    { 126,  3,   3, 126 },
    { 126,  4,   4, 126 },
    { 126,  5,   5, 126 },
    { 127,  1,   1, 127 },
    { 127,  2,   2, 127 },
    { 127,  3,   3, 127 },
}};

static_assert (gm2Sounds.size() == 127);

/** The first row for this program and variation, or nullptr when the program
    has no such variation (the caller then plays the capital sound). */
constexpr const Gm2Sound* findGm2Sound (int program, int variation) noexcept
{
    for (const auto& sound : gm2Sounds)
        if (sound.program == program && sound.variation == variation)
            return &sound;

    return nullptr;
}
