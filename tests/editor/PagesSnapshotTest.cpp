#include "EditorTestSupport.h"

#include "engine/SettingsWords.h"
#include "look/CategoryColours.h"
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
    });
}
