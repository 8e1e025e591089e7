#include "EditorTestSupport.h"

#include "engine/SettingsWords.h"
#include "look/CategoryColours.h"
#include "look/LookColours.h"
#include "look/PaletteOf.h"
#include "support/MidiSequence.h"

#include <gtest/gtest.h>

// The parts page and the effects page with parts and effects in many states,
// in two display colours and two languages, written for a reviewer to look
// at: <build>/snapshots/parts-page-<colour>-<language>.png and
// effects-page-<colour>-<language>.png.

namespace
{
    /** Parts that play, are edited, muted and routed in different ways, and
        effects away from their defaults. */
    void setUpInstrument (OpenEditor& open)
    {
        auto& engine = open.harness.engine();

        open.harness.process (512, MidiSequence()
                                       .bankProgram (2, 121, 1, 4)       // a variation the bank names
                                       .bankProgram (3, 120, 0, 32)      // Jazz Set
                                       .bankProgram (4, 121, 0, 40)      // Violin
                                       .bankProgram (5, 121, 2, 16)      // an organ variation
                                       .bankProgram (6, 121, 0, 80)
                                       .bankProgram (7, 121, 0, 127)
                                       .cc (7, 7, 40).cc (7, 10, 20).cc (7, 91, 0).cc (7, 93, 100)
                                       .cc (8, 10, 127).cc (8, 7, 127)
                                       .noteOn (1, 60, 127)
                                       .noteOn (8, 60, 64));

        engine.muted[4].exchange (true);
        engine.partOutput[5].exchange (2);
        engine.partOutput[15].exchange (3);

        EffectSettings e;
        e.reverbOn = false;
        e.reverbType = 8;
        e.reverbTime = 50;
        e.chorusType = 5;
        e.chorusRate = 1;
        e.chorusDepth = 5;
        e.chorusFeedback = 112;
        engine.effectsWord.store (SettingsWords::packEffects (e));
        engine.systemWord.store (SettingsWords::packSystem ({ 100, 4415, 12 }));
    }

    juce::Colour at (const juce::Image& image, int x, int y)    { return image.getPixelAt (x, y); }

    /** The effects page as setUpInstrument leaves it (reverb off, chorus on,
        feedback 85 %), in editor coordinates: the page lies at (14, 66), its
        sections 124 high at page y 0, 134 and 268, each with its title at
        (+18, +16), its ON button at (+18, +68) 56 x 26, and the knobs from
        page x 352, 88 apart, their value boxes the bottom 20 of 90. */
    void probeEffectsPage (const juce::Image& image, const Palette& palette)
    {
        const juce::Colour accent (palette.accent), rowFill (palette.rowFill), background (palette.background);
        const int sectionY[] = { 66, 200, 334 };

        for (const auto y : sectionY)
        {
            SCOPED_TRACE (y);
            EXPECT_TRUE (anyPixel (image, { 32, y + 16, 130, 24 }, LookColours::textLight, 0));  // the title
            EXPECT_EQ (at (image, 700, y + 14).getARGB(), rowFill.getARGB());               // the section's fill
            EXPECT_EQ (at (image, 400, y + 129).getARGB(), background.getARGB());           // the gap below it
        }

        // Reverb off: its ON button unlit with dim text; chorus on: lit with dark text.
        EXPECT_EQ (at (image, 36, 66 + 81).getARGB(), palette.buttonFill.getARGB());
        EXPECT_TRUE (anyPixel (image, { 32, 66 + 68, 56, 26 }, LookColours::textDim, 8));
        EXPECT_FALSE (anyPixel (image, { 32, 66 + 68, 56, 26 }, accent, 8));
        EXPECT_EQ (at (image, 36, 200 + 81).getARGB(), accent.getARGB());
        EXPECT_TRUE (anyPixel (image, { 32, 200 + 68, 56, 26 }, LookColours::textDark, 8));

        // FEEDBACK's value text in the accent; the dimmed TIME's not.
        const auto valueBox = [] (int section, int knob) { return juce::Rectangle<int> (366 + 88 * knob + 5, section + 18 + 70, 78, 20); };
        EXPECT_TRUE (anyPixel (image, valueBox (200, 2), accent, 0));
        EXPECT_FALSE (anyPixel (image, valueBox (66, 0), accent, 16));
    }
}

TEST (PagesSnapshot, PartsAndEffectsInTwoColoursAndTwoLanguages)
{
    const auto folder = juce::File (ORVANTA_SNAPSHOT_DIR);

    forEachSnapshotLook ([&folder] (OpenEditor& open, int, const juce::String& name)
    {
        auto& panel = open.panel();

        setUpInstrument (open);
        panel.refresh();

        const auto parts = snapshot (open.editor());
        writeSnapshot (parts, "parts-page-" + name);

        // Row i lies at (14, 74 + 27 i); its swatch at x 48 in the
        // category colour, its meter from x 63 in segments 3.9 apart (probed where a segment covers a whole pixel).
        const auto rowY = [] (int i) { return 74 + 27 * i + 13; };
        EXPECT_EQ (at (parts, 50, rowY (0)).getARGB(), familyColours[0]);
        EXPECT_EQ (at (parts, 50, rowY (2)).getARGB(), drumKitColour);
        EXPECT_EQ (at (parts, 50, rowY (3)).getARGB(), familyColours[5]);
        EXPECT_EQ (at (parts, 50, rowY (9)).getARGB(), drumKitColour);
        EXPECT_EQ (at (parts, 63, rowY (0)).getARGB(), meterSegmentColours[0]);
        EXPECT_EQ (at (parts, 99, rowY (0)).getARGB(), meterSegmentColours[9]);    // velocity 127: all ten
        EXPECT_EQ (at (parts, 79, rowY (7)).getARGB(), meterSegmentColours[4]);    // velocity 64: five
        EXPECT_EQ (at (parts, 83, rowY (7)).getARGB(), meterUnlitColour);
        EXPECT_EQ (at (parts, 63, rowY (1)).getARGB(), meterUnlitColour);

        panel.showPage (1);
        panel.refresh();
        const auto effects = snapshot (open.editor());
        writeSnapshot (effects, "effects-page-" + name);
        EXPECT_TRUE (folder.getChildFile ("effects-page-" + name + ".png").existsAsFile());

        if (name.endsWith ("-en"))
            probeEffectsPage (effects, paletteOf (panel));
    });
}
