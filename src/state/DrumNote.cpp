#include "DrumNote.h"

#include <algorithm>

void setDrumNoteParam (DrumNote& note, int nrpnMsb, int value) noexcept
{
    switch (nrpnMsb)
    {
        case 24: note.coarse = std::clamp (value, 16, 112); break;
        case 25: note.fine   = std::clamp (value, 14, 114); break;
        case 26: note.level  = std::clamp (value, 0, 127);  break;
        case 28: note.pan    = std::clamp (value, 1, 127);  break;  // 0 reads as hard left
        case 29: note.reverb = std::clamp (value, 0, 127);  break;
        case 30: note.chorus = std::clamp (value, 0, 127);  break;
        default: break;     // 27 and the rest: no key parameter is kept for them
    }
}
