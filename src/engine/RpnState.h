#pragma once

#include "state/PartState.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** The parameter-number selection of one part's RPN/NRPN data entry. */
struct RpnState
{
    int  parameterMsb = 127;    // CC101 or CC99
    int  parameterLsb = 127;    // CC100 or CC98
    bool nrpn         = false;  // the last selection was non-registered
    int  dataMsb      = 0;      // last data-entry MSB of a registered parameter

    /** No parameter selected: the null RPN, as a reset of all controllers
        leaves it. */
    void deselect() noexcept
    {
        parameterMsb = 127;
        parameterLsb = 127;
        nrpn = false;
    }

    /** A data entry (CC6 or CC38) for the registered parameter selected,
        where it is one that the part holds: pitch-bend range, fine and
        coarse tuning, modulation depth range. The MSB is kept for an LSB
        that follows it. False, with nothing changed, for any other
        selection. */
    bool enterRegisteredData (PartState& p, int controller, int value) noexcept
    {
        const auto lsb = parameterLsb;

        if (nrpn || parameterMsb != 0 || ! (lsb == 0 || lsb == 1 || lsb == 2 || lsb == 5))
            return false;

        if (controller == 6)
            dataMsb = value;

        const auto w = dataMsb * 128 + (controller == 38 ? value : 0);

        switch (lsb)
        {
            case 0:  p.bendRange = juce::jlimit (0, 24, w / 128); break;
            case 1:  p.fine = juce::jlimit (14, 114, juce::roundToInt ((w - 8192) / 81.92) + 64); break;
            case 2:  p.coarse = juce::jlimit (16, 112, w / 128); break;
            default: p.modDepth = juce::jlimit (0, 127, juce::roundToInt (w / 1.28 * 37.0 / 50.0)); break;
        }

        return true;
    }
};
