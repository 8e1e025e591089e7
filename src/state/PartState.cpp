#include "PartState.h"
#include "Gm2DrumKits.h"

DrumNote PartState::defaultDrumNote (int note) const noexcept
{
    DrumNote defaults;

    if (! drum)
        return defaults;

    if (! Gm2DrumKit::hasCell (note))
    {
        defaults.chorus = 0;
        return defaults;
    }

    // Programs where the GM2 drum bank has no set of its own play the Standard
    // Set, so their keys take its sends.
    const auto* kit = findGm2DrumKit (program);

    if (kit == nullptr)
        kit = &gm2DrumKits.front();

    const auto& cell = kit->cellFor (note);
    defaults.reverb = cell.reverb;
    defaults.chorus = cell.chorus;
    return defaults;
}

bool PartState::isDrumNoteAtDefault (int note) const noexcept
{
    // A key outside the MIDI range has no record, so it carries no edit.
    if (note < 0 || note >= numDrumNotes)
        return true;

    return drumNotes[static_cast<size_t> (note)] == defaultDrumNote (note);
}

void PartState::resetDrumNotes() noexcept
{
    for (int note = 0; note < numDrumNotes; ++note)
        drumNotes[static_cast<size_t> (note)] = defaultDrumNote (note);
}
