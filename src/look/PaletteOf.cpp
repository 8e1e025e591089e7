/*
 * Returns the palette of the component's ORV1Look, or otherwise one shared amber palette.
 */
#include "PaletteOf.h"

#include "ORV1Look.h"

const Palette& paletteOf (const juce::Component& component)
{
    if (auto* look = dynamic_cast<const ORV1Look*> (&component.getLookAndFeel()))
        return look->getPalette();

    static const Palette amber = makePalette (0);
    return amber;
}
