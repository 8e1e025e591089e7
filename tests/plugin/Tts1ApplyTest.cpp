/*
 * Builds a TTS-1 data block with a few known values, wraps it in a synthetic project and passes it
 * through the scanner and converter before applying the result via the processor. The test checks
 * both sides of applySettings: what the conversion carries must reach the engine after one block,
 * while the sound bank, mute, solo, UI scale and colour set beforehand must stay as they were.
 */
#include "import/Tts1Converter.h"
#include "import/Tts1Scanner.h"
#include "support/ProcessorHarness.h"
#include "support/Tts1BlockWriter.h"
#include "support/Tts1ProjectWriter.h"

#include <gtest/gtest.h>

// An import found in a project and applied through the processor leaves the
// engine holding the imported parts, effects, system settings and outputs,
// and nothing else changed.
TEST (Tts1Apply, TheEngineHoldsTheImportAndKeepsTheRest)
{
    Tts1BlockWriter block;
    block.setPart (2, 18, 2).setPart (2, 19, 48)        // part 3: program 48
         .setPart (2, 22, 77)                            // its level
         .setUint32 (304795, 8)                          // reverb Plate
         .set (304839, 1);                               // outputs used
    // Sixteen consecutive bytes get i % 4, so their values run 0, 1, 2, 3 and then repeat.
    for (size_t i = 0; i < 16; ++i)
        block.set (304823 + i, (int) (i % 4));

    Tts1ProjectWriter project;
    // Padding on both sides keeps the record away from the project's start and end, so the scanner
    // has to find it inside other data.
    project.padding (64).record ("Strings TTS", block).padding (64);

    const auto instances = findTts1Instances (project.toMemoryBlock());
    ASSERT_EQ (instances.size(), 1u);
    const auto imported = convertTts1 (instances[0].data);
    ASSERT_TRUE (imported.has_value());

    ProcessorHarness h;
    // Loading another bank first gives soundFont a known path that the apply must leave unchanged.
    const auto bank = h.product.writeBank ("Other.sf2").getFullPathName();
    h.engine().changeSoundBank (bank, false);
    h.engine().muted[5] = true;
    h.engine().soloed[6] = true;
    h.processor.uiScale = 1.5;
    h.processor.displayColour = 3;

    h.processor.applySettings (imported->parts, imported->effects, imported->system, imported->outputs);
    h.process();

    const auto state = h.processor.getSynthState();

    for (int p = 0; p < SynthState::numParts; ++p)
        EXPECT_EQ (h.engine().getPartState (p), imported->parts[(size_t) p]) << "part " << p + 1;

    EXPECT_EQ (state.parts[2].level, imported->parts[2].level);
    EXPECT_EQ (state.effects, imported->effects);
    EXPECT_EQ (state.effects.reverbType, 8);
    EXPECT_EQ (state.system, imported->system);
    EXPECT_EQ (state.output, imported->outputs);

    EXPECT_EQ (state.soundFont, bank);
    EXPECT_EQ (state.uiScale, 1.5);
    EXPECT_EQ (state.displayColour, 3);
    EXPECT_TRUE (state.mute[5]);
    EXPECT_TRUE (state.solo[6]);
}
