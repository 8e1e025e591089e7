/*
 * Renders ORV1Look controls into offscreen images and checks the pixels rather than any drawing
 * calls. draw paints a component into a cleared image, and pixelsOf counts the pixels close to one
 * colour on each side of the middle column. The rotary cases check which side of a knob the accent
 * arc reaches for plain and bipolar ranges. The bar cases check whose track colour fills a bar,
 * and the button cases sample the centre and top edge for each hover and down state. Tests that
 * attach the look detach it again before their components go.
 */
#include "look/ComponentMarks.h"
#include "look/ORV1Look.h"

#include <gtest/gtest.h>

namespace
{
    // Each RGB channel may be off by the tolerance, but the pixel must be fully opaque, so
    // antialiased edges and the untouched transparent background never match; 0xFFFFB244 is near
    // the amber accent 0xFFFFB547, since red, green and blue differ by 0, 3 and 3.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance
            && a.getAlpha() == 255;
    }

    /** How many pixels left and right of the middle column carry a colour. */
    struct Sides { int left = 0, right = 0; };

    // A seven-pixel band around the middle counts for neither side, so marks that only touch the
    // centre register nowhere; for the 60 px knob the middle is 30, so left means x < 27 and right
    // means x > 33.
    Sides pixelsOf (const juce::Image& image, juce::Colour colour)
    {
        Sides sides;
        const auto middle = image.getWidth() / 2;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (! near (image.getPixelAt (x, y), colour))
                    continue;

                if (x < middle - 3)
                    ++sides.left;
                else if (x > middle + 3)
                    ++sides.right;
            }

        return sides;
    }

    // The image starts fully transparent, so only what the component paints can match a colour in
    // pixelsOf.
    juce::Image draw (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }
}

TEST (LookDrawing, RotaryValueArcStartsAtTheOriginOfTheKnob)
{
    ORV1Look look;
    const auto accent = look.getPalette().accent;

    // Left and right say whether accent pixels must appear on that side: a plain knob's arc grows
    // from the start of its range, so 0 lights nothing and 64 only the left; a bipolar knob's
    // grows from the centre of 52 to 76, which is 64, so 52 lights only the left and 76 only the
    // right.
    struct Case { const char* what; int minimum, maximum, value; bool bipolar; bool left, right; };
    const Case cases[] = {
        { "at its start",               0, 127,   0, false, false, false },
        { "at its end",                 0, 127, 127, false, true,  true  },
        { "just past the middle",       0, 127,  64, false, true,  false },
        { "bipolar at the middle",     52,  76,  64, true,  false, false },
        { "bipolar turned left",       52,  76,  52, true,  true,  false },
        { "bipolar turned right",      52,  76,  76, true,  false, true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&look);
        knob.setRange (c.minimum, c.maximum, 1);
        knob.setValue (c.value, juce::dontSendNotification);
        // Whether the knob is bipolar travels as a property mark on the component, not through any
        // slider setting.
        knob.getProperties().set (ComponentMarks::bipolar, c.bipolar);
        knob.setBounds (0, 0, 60, 60);

        const auto sides = pixelsOf (draw (knob), accent);
        EXPECT_EQ (sides.left > 0, c.left) << sides.left << " accent pixels on the left";
        EXPECT_EQ (sides.right > 0, c.right) << sides.right << " accent pixels on the right";

        knob.setLookAndFeel (nullptr);
    }
}

TEST (LookDrawing, BarSliderFillsWithItsOwnTrackColour)
{
    ORV1Look look;
    const juce::Colour red (0xFFFF0000);

    // The look sits on the parent row, not on the bar, so the bar is drawn with the look it finds
    // through its parent.
    juce::Component row;
    row.setLookAndFeel (&look);
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setRange (0, 127, 1);
    bar.setBounds (0, 0, 100, 14);
    row.addAndMakeVisible (bar);

    struct Case { const char* what; int value; bool colourOnSlider; bool red; };
    const Case cases[] = {
        { "full, own colour",           127, true,  true  },
        { "at the left edge",             0, true,  false },
        { "colour only on the parent",  127, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bar.setValue (c.value, juce::dontSendNotification);
        // Clearing the slider's own colour on each pass keeps one case's setting from leaking into
        // the next.
        bar.removeColour (juce::Slider::trackColourId);
        row.setColour (juce::Slider::trackColourId, red);

        // In the third case red sits only on the parent row, and the bar must then show no red at
        // all.
        if (c.colourOnSlider)
            bar.setColour (juce::Slider::trackColourId, red);

        const auto image = draw (bar);
        const auto sides = pixelsOf (image, red);
        EXPECT_EQ (sides.left + sides.right > 0, c.red);

        // The track: 8 px high in the middle, nothing above it.
        if (c.value == 0)
            EXPECT_TRUE (near (image.getPixelAt (50, 7), look.getPalette().trackFill));

        // Row 1 lies above the track, so it must stay transparent in every case.
        EXPECT_EQ (image.getPixelAt (50, 1).getAlpha(), 0);
    }

    row.setLookAndFeel (nullptr);
}

TEST (LookDrawing, ButtonBackgroundBrightensWhenHoveredAndMoreWhenDown)
{
    ORV1Look look;
    juce::TextButton button ("E");
    button.setBounds (0, 0, 40, 20);
    const juce::Colour base (0xFF404040);
    const auto restingOutline = look.getPalette().outline.brighter (0.15f);

    struct Case { const char* what; bool highlighted, down; juce::Colour fill; bool accentOutline; };
    const Case cases[] = {
        { "at rest",  false, false, base,                  false },
        { "hovered",  true,  false, base.brighter (0.12f), true  },
        { "down",     true,  true,  base.brighter (0.25f), true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            // The look's method is called directly with a chosen base colour, so the button needs
            // no look attached.
            look.drawButtonBackground (g, button, base, c.highlighted, c.down);
        }
        // The centre pixel must match exactly, which requires a flat fill: the base at rest,
        // brighter by 0.12 when hovered and by 0.25 when down.
        EXPECT_EQ (image.getPixelAt (20, 10), c.fill);

        // The top edge's middle lies under the outline: the brightened grey
        // at rest, mostly the (amber) accent when hovered or down.
        const auto edge = image.getPixelAt (20, 0);

        // The amber accent's red channel is 0xFF, while the resting outline is a dark grey, so a
        // red above 180 tells the two apart.
        if (c.accentOutline)
            EXPECT_GT (edge.getRed(), 180);
        else
            EXPECT_TRUE (near (edge, restingOutline, 2));
    }
}
