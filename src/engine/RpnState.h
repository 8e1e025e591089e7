#pragma once

//==============================================================================
/** The parameter-number selection of one part's RPN/NRPN data entry. */
struct RpnState
{
    int  parameterMsb = 127;    // CC101 or CC99
    int  parameterLsb = 127;    // CC100 or CC98
    bool nrpn         = false;  // the last selection was non-registered
    int  dataMsb      = 0;      // last data-entry MSB of a registered parameter
};
