#pragma once

//==============================================================================
/** The three-band equaliser of one part. */
struct PartEq
{
    /** Cleared at every engine start: the filters are reset and rebuilt when
        the part next uses its equaliser. */
    bool active = false;
};
