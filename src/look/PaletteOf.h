#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** [message] The palette a component paints with: that of the ORV1Look in
    effect for it (its own look, else its nearest parent's, else the default
    look), or the amber palette when that look is not an ORV1Look. Widgets
    call it on every paint. */
const Palette& paletteOf (const juce::Component&);
