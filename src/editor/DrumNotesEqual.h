#pragma once

#include "state/DrumNote.h"

#include <array>

//==============================================================================
/** [any] True when all 128 keys of the two tables agree in all six values. */
inline bool drumNotesEqual (const std::array<DrumNote, 128>& a, const std::array<DrumNote, 128>& b) noexcept
{
    for (size_t k = 0; k < a.size(); ++k)
        if (! (a[k] == b[k]))
            return false;

    return true;
}
