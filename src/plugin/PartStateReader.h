#pragma once

#include "engine/RpnState.h"
#include "state/SynthState.h"

#include <array>
#include <cstdint>

//==============================================================================
/** Reads MIDI into 16 part states as the engine's interpretation changes its
    parts: bank select and program change, the part controllers, the RPNs of
    the ranges and tuning, the equaliser and drum-note NRPNs, reset of all
    controllers, the play mode and the GM2 reset NRPN. What only sounds
    (notes, bends, pressure) and what the engine keeps outside its parts
    (the effect and system NRPNs) changes nothing here.

    The processor reads what it queues for the engine through one of these,
    so that its snapshots show the parts as the engine will hold them once
    it has played the queue. Between messages it keeps, per part, what the
    engine keeps too: the selected RPN or NRPN, the last data-entry MSB and
    the bank select that waits for its program change.
*/
class PartStateReader
{
public:
    using Parts = std::array<PartState, SynthState::numParts>;

    /** [any] As the engine starts: nothing selected, each part's bank
        select at its GM2 default bank. */
    PartStateReader() noexcept;

    /** [any] One message of 1 to 3 bytes; a damaged one changes nothing. */
    void read (Parts& parts, const uint8_t* bytes, int length) noexcept;

    /** [any] Forgets the selections and bank selects, as a GM2 reset does. */
    void forget() noexcept;

    /** [any] Takes the selections and bank selects the engine held at the
        instant of a published copy, so that the messages it plays next are
        read here as it reads them. */
    void startFrom (const std::array<RpnState, SynthState::numParts>& engineSelections,
                    const std::array<int, SynthState::numParts>& engineBankMsb,
                    const std::array<int, SynthState::numParts>& engineBankLsb) noexcept;

private:
    void controlChange (Parts& parts, int part, int controller, int value) noexcept;
    void dataEntry (Parts& parts, int part, int controller, int value) noexcept;

    std::array<RpnState, SynthState::numParts> selections {};
    std::array<int, SynthState::numParts> bankMsb {};
    std::array<int, SynthState::numParts> bankLsb {};
};
