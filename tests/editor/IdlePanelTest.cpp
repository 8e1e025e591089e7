/*
 * Tests that drive the editor panel through recorded dialogs while no audio block runs, then
 * compare the rows with a performance file written through "Performance..." and with the
 * processor's getStateInformation. IdleEditor wraps OpenEditor: it sends the panel's dialogs to a
 * DialogRecorder so menus and choosers are answered in code, and it deletes its temporary folder
 * when destroyed. Each check calls panel().refresh() before reading a row. Only at the end does
 * harness.drain() let the queued edits reach the engine.
 */
#include "DialogRecorder.h"
#include "EditorTestSupport.h"

#include "editor/PartRowInspector.h"
#include "state/PerformanceFile.h"
#include "state/StateBlock.h"
#include "support/TemporaryFolder.h"
#include "widgets/WidgetEvents.h"

#include <gtest/gtest.h>

// The panel driven as a user drives it while the host runs no blocks (its
// audio engine stopped, the plug-in suspended): what the panel shows is
// what a performance save and the host's saved state hold.

namespace
{
    using I = PartRowInspector;

    struct IdleEditor  : OpenEditor
    {
        // The presenter must be set before any action, so that each menu, chooser and box the
        // panel opens lands in user, and user.menus.back() is the one just opened.
        IdleEditor()  { panel().dialogs = user.presenter(); }
        ~IdleEditor() { folder.deleteRecursively(); }

        // part is a zero-based index into panel().rows, so part 2 is the third row.
        PartRow& row (int part)    { return *panel().rows[(size_t) part]; }

        /** Double-click the level's number, type, Return. */
        void typeLevel (int part, const juce::String& text)
        {
            auto& r = row (part);
            // The click count of 2 makes this a double-click at the centre of the level's text.
            // That opens the entry, which is filled and then committed through its Return handler.
            r.mouseDoubleClick (mouseEventOn (r, I::levelTextArea (r).getCentre(), leftButton, false, 2));
            I::levelEntry (r).setText (text, false);
            I::levelEntry (r).onReturnKey();
        }

        /** "Performance...", then the item and the file, as the user picks them. */
        void performance (int item, const juce::File& file)
        {
            panel().showPerformanceMenu();
            // The menu must be answered before the chooser, because the chooser is only recorded
            // once an item is picked: item 2 saves and item 1 loads.
            user.menus.back().answer (item);
            user.choosers.back().answer (file);
        }

        void savePerformance (const juce::File& file)   { performance (2, file); }
        void loadPerformance (const juce::File& file)   { performance (1, file); }

        SynthState hostSavedState()
        {
            juce::MemoryBlock block;
            harness.processor.getStateInformation (block);
            // If the block cannot be read, the result is a default SynthState, so a failed read
            // shows up as mismatched fields rather than a crash.
            return readStateBlock (block.getData(), (int) block.getSize()).value_or (SynthState{});
        }

        // Reads the level control's value as an int, for example 50 after typeLevel (2, "50").
        int shownLevel (int part)   { return (int) I::level (row (part)).getValue(); }

        DialogRecorder user;
        // Each editor has its own folder, so file names such as Typed.orvperf never meet those of
        // another test.
        juce::File folder = createTemporaryFolder ("orvanta-idle");
    };
}

//==============================================================================
TEST (IdlePanel, ATypedLevelAndALoadedPerformanceAreShownAndSavedWithNoBlockRunning)
{
    IdleEditor e;

    e.typeLevel (2, "50");
    e.panel().refresh();
    EXPECT_EQ (e.shownLevel (2), 50);

    const auto saved = e.folder.getChildFile ("Typed.orvperf");
    e.savePerformance (saved);
    ASSERT_TRUE (readPerformance (saved).has_value());
    EXPECT_EQ (readPerformance (saved)->parts[2].level, 50) << "the performance save";
    // The host state already holds 50 although no block has run, so a typed edit reaches the saved
    // state before the engine plays it.
    EXPECT_EQ (e.hostSavedState().parts[2].level, 50) << "the host's saved state";

    // A performance with part 3 at 90 and part 4 on another program.
    auto other = e.harness.processor.getSynthState();
    // Index 2 is part 3 and index 3 is part 4, counted from one as in the comment above.
    other.parts[2].level = 90;
    other.parts[3].program = 40;
    const auto file = e.folder.getChildFile ("Other.orvperf");
    ASSERT_TRUE (writePerformance (other, file));

    e.loadPerformance (file);
    e.panel().refresh();
    // The loaded level must be shown after refresh alone, with no block processed.
    EXPECT_EQ (e.shownLevel (2), 90) << "the row shows the loaded level at once";
    EXPECT_EQ (I::state (e.row (3)).program, 40);
    // The whole parts array saved by the host must equal the file's, not just the two changed
    // fields.
    EXPECT_TRUE (e.hostSavedState().parts == other.parts);

    const auto again = e.folder.getChildFile ("Again.orvperf");
    e.savePerformance (again);
    ASSERT_TRUE (readPerformance (again).has_value());
    EXPECT_TRUE (readPerformance (again)->parts == other.parts);

    // Blocks that start at last play what the panel showed, and it stays.
    e.harness.drain();
    e.panel().refresh();
    // Only after drain does the engine itself hold 90, and the row must still show it rather than
    // fall back.
    EXPECT_EQ (e.harness.engine().getPartState (2).level, 90);
    EXPECT_EQ (e.shownLevel (2), 90);
    EXPECT_EQ (I::state (e.row (3)).program, 40);
}

// A reset pressed while a large performance is still queued must win over the rest of that
// performance when it is later played in.
TEST (IdlePanel, ResetGm2PressedWhileALoadedPerformanceIsStillPlayedInResetsEveryPart)
{
    IdleEditor e;

    // A performance large enough to be played into the engine over many blocks.
    auto big = e.harness.processor.getSynthState();

    // Turning every part into a drum part with per-note pans makes the performance long enough
    // that one block plays only part of it.
    for (auto& part : big.parts)
    {
        part.drum = true;
        part.bankMsb = 120;
        part.level = 42;
        part.resetDrumNotes();

        for (auto& note : part.drumNotes)
            note.pan = 20;
    }

    const auto file = e.folder.getChildFile ("Big.orvperf");
    ASSERT_TRUE (writePerformance (big, file));
    e.loadPerformance (file);
    e.harness.process();
    // Queued messages left after one block prove the load is still in progress when reset is
    // pressed.
    ASSERT_GT (e.harness.processor.getNumQueuedMessages(), 0) << "still being played in";

    // Part 1's level of 42 shows that the first share has reached the engine.
    ASSERT_EQ (e.harness.engine().getPartState (0).level, 42) << "its first share is played";

    // onClick is called directly, as a press of the reset button would.
    e.panel().resetButton.onClick();
    e.panel().refresh();
    const auto defaults = makeGm2DefaultParts();

    for (int p = 0; p < SynthState::numParts; ++p)
        EXPECT_TRUE (I::state (e.row (p)) == defaults[(size_t) p]) << "row " << p + 1 << " shows the reset at once";

    const auto saved = e.folder.getChildFile ("Reset.orvperf");
    e.savePerformance (saved);
    ASSERT_TRUE (readPerformance (saved).has_value());
    EXPECT_TRUE (readPerformance (saved)->parts == defaults);

    // Draining plays out the queued remainder, which must not overwrite the reset on any part, in
    // the engine or on the rows.
    e.harness.drain();
    e.panel().refresh();

    for (int p = 0; p < SynthState::numParts; ++p)
    {
        EXPECT_TRUE (e.harness.engine().getPartState (p) == defaults[(size_t) p]) << "part " << p + 1;
        EXPECT_TRUE (I::state (e.row (p)) == defaults[(size_t) p]) << "row " << p + 1;
    }

    EXPECT_TRUE (e.hostSavedState().parts == defaults);
}
