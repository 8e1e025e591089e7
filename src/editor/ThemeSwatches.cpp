/*
 * Draws the four display colours as discs one every 19 px, centred in height, and turns a release
 * or a hover into a swatch index through swatchAt. The current colour is read from the look in
 * effect at each use, so the ring follows the look without a stored copy.
 */
#include "ThemeSwatches.h"

#include "lang/Lang.h"
#include "look/DisplayColours.h"
#include "look/LookColours.h"
#include "look/ORV1Look.h"

ThemeSwatches::ThemeSwatches()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int ThemeSwatches::currentColour() const
{
    if (auto* look = dynamic_cast<ORV1Look*> (&getLookAndFeel()))
        return look->getDisplayColour();

    return 0;
}

void ThemeSwatches::paint (juce::Graphics& g)
{
    const int current = currentColour();
    const float y0 = (float) swatchTop();

    for (int i = 0; i < 4; ++i)
    {
        const float x0 = (float) (swatchPitch * i);
        // The current disc is inset 3 px instead of 1.5, so it is 7 px across (13 - 6) against 10
        // (13 - 3), leaving room for its ring.
        const float e = i == current ? 3.0f : 1.5f;
        const float size = juce::jmax ((float) swatchSize - 2.0f * e, 0.0f);

        g.setColour (juce::Colour (displayColours[(size_t) i].argb));
        g.fillEllipse (x0 + e, y0 + e, size, size);

        if (i == current)
        {
            g.setColour (LookColours::textLight);
            // The ring spans 0.7 to 12.3 px, inside the 13 px cell.
            g.drawEllipse (x0 + 0.7f, y0 + 0.7f, 11.6f, 11.6f, 1.2f);
        }
    }
}

int ThemeSwatches::swatchAt (juce::Point<int> p) const noexcept
{
    const int y0 = swatchTop();

    // Rows from 2 px above the disc to 2 px below it: y0 - 2 up to y0 + 14, 17 rows.
    if (p.y < y0 - 2 || p.y >= y0 + 15)
        return -1;

    for (int i = 0; i < 4; ++i)
        if (p.x >= swatchPitch * i - 3 && p.x < swatchPitch * i + 16)
            return i;

    return -1;
}

void ThemeSwatches::mouseUp (const juce::MouseEvent& e)
{
    const int i = swatchAt (e.getPosition());

    // A release on the current colour changes nothing, so onChange is not called.
    if (i < 0 || i == currentColour())
        return;

    if (onChange)
        onChange (i);
}

juce::String ThemeSwatches::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String ThemeSwatches::tooltipAt (juce::Point<int> p) const
{
    const int i = swatchAt (p);

    if (i < 0)
        return {};

    return Lang::translate ("Display colour: %1")
               .replace ("%1", Lang::translate (displayColours[(size_t) i].label));
}
