#include "EditorTestSupport.h"

#include "look/CategoryColours.h"
#include "look/Palette.h"
#include "support/MidiSequence.h"

#include <gtest/gtest.h>

// The part-edit page in its melodic and its kit layout, with settings away
// from their defaults, in two display colours and two languages, written
// for a reviewer to look at: <build>/snapshots/part-edit-melodic-<colour>-
// <language>.png and part-edit-kit-<colour>-<language>.png.

TEST (PartEditSnapshot, MelodicAndKitLayoutsInTwoColoursAndTwoLanguages)
{
    forEachSnapshotLook ([] (OpenEditor& open, int colour, const juce::String& name)
    {
        auto& panel = open.panel();

        open.harness.process (512, MidiSequence()
                                       .bankProgram (1, 121, 0, 40)          // Violin
                                       .cc (1, 74, 100).cc (1, 71, 30).cc (1, 73, 64).cc (1, 76, 80)
                                       .nrpn (1, 88, 32, 127).nrpn (1, 88, 34, 76).nrpn (1, 88, 36, 58)
                                       .rpn (1, 2, 52 * 128).rpn (1, 0, 12 * 128)
                                       .cc (1, 126, 1).cc (1, 65, 127).cc (1, 5, 60)
                                       .nrpn (10, 26, 38, 100).nrpn (10, 28, 38, 30)
                                       .nrpn (10, 24, 42, 70).cc (10, 74, 20));

        panel.editPart (0);
        panel.refresh();
        const auto melodic = snapshot (open.editor());
        writeSnapshot (melodic, "part-edit-melodic-" + name);

        // The page lies at (14, 66); its swatch at (14 + 116, 66 + 6),
        // in the violin's family colour; the EQ toggle is on.
        EXPECT_EQ (melodic.getPixelAt (14 + 118, 66 + 16).getARGB(), familyColours[5]);
        EXPECT_EQ (melodic.getPixelAt (14 + 672, 66 + 177), makePalette (colour).accent);

        panel.editPart (9);
        panel.refresh();
        const auto kit = snapshot (open.editor());
        writeSnapshot (kit, "part-edit-kit-" + name);
        EXPECT_EQ (kit.getPixelAt (14 + 118, 66 + 16).getARGB(), drumKitColour);
    });
}
