/*
 * Drives a part-edit page through an EditorBridge: helpers flatten sent MIDI messages to bytes and
 * build the expected controller, NRPN and RPN byte runs, then each test turns knobs, clicks
 * toggles or feeds MIDI to the processor and compares what was sent, what the engine holds and
 * what the page shows. The page's part index is zero-based, while MIDI channels in the helpers are
 * one-based, so part 2 is channel 3. Edits reach the engine only when apply() runs a block, and
 * the page reads the engine only on refresh().
 */
#include "editor/PartEditPage.h"
#include "EditorTestSupport.h"
#include "editor/EditorBridge.h"
#include "editor/PartEditPageInspector.h"
#include "editor/PartRow.h"
#include "look/CategoryColours.h"
#include "look/Palette.h"
#include "support/MidiSequence.h"
#include "widgets/RepaintRecorder.h"
#include "widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <memory>

using I = PartEditPageInspector;

namespace
{
    using Bytes = std::vector<int>;

    /** Every message sent, flattened to its bytes. */
    Bytes bytesOf (const std::vector<juce::MidiMessage>& messages)
    {
        // Concatenates the raw bytes of every message in order, so a whole run of messages can be
        // compared with one expected vector.
        Bytes out;
        for (const auto& m : messages)
            for (int i = 0; i < m.getRawDataSize(); ++i)
                out.push_back (m.getRawData()[i]);
        return out;
    }

    // Builds one control-change message; 0xAF + channel puts channel 1 at status 0xB0 and channel
    // 16 at 0xBF, so channel must be one-based.
    Bytes cc (int channel, int controller, int value)   { return { 0xAF + channel, controller, value }; }

    // Expected bytes of an NRPN write: parameter MSB (CC 99), LSB (CC 98), data entry (CC 6), then
    // CC 101 and 100 set to 127 to deselect the parameter.
    Bytes nrpn (int channel, int msb, int lsb, int value)
    {
        Bytes b;
        // Each pair is expanded through cc, so one NRPN yields five three-byte messages, fifteen
        // bytes in all.
        for (auto [c, v] : { std::pair { 99, msb }, { 98, lsb }, { 6, value }, { 101, 127 }, { 100, 127 } })
            for (int x : cc (channel, c, v))
                b.push_back (x);
        return b;
    }

    // Expected bytes of an RPN write with both data bytes: number via CC 101 = 0 and CC 100, data
    // MSB on CC 6, data LSB on CC 38, then the same 127/127 deselect as nrpn.
    Bytes rpn (int channel, int number, int dataMsb, int dataLsb)
    {
        Bytes b;
        // Six controller messages, eighteen bytes; dataLsb is always sent, even when it is 0.
        for (auto [c, v] : { std::pair { 101, 0 }, { 100, number }, { 6, dataMsb }, { 38, dataLsb }, { 101, 127 }, { 100, 127 } })
            for (int x : cc (channel, c, v))
                b.push_back (x);
        return b;
    }

    /** A user's change of a knob: the slider moves and notifies. */
    void turn (LcdKnob& knob, int value)     { knob.slider.setValue (value, juce::sendNotificationSync); }

    /** A user's click on a toggle. */
    void click (juce::Button& b)
    {
        // A toggling button flips its state with synchronous notification, which runs the page's
        // handler before the call returns; other buttons have their onClick called directly.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
        else if (b.onClick != nullptr)
            b.onClick();
    }

    void doubleClick (LcdKnob& knob)
    {
        // Sends a two-click mouse event at (5, 5) on the knob's slider, which returns it to its
        // double-click value.
        knob.slider.mouseDoubleClick (mouseEventOn (knob.slider, { 5, 5 }, leftButton, false, 2));
    }
}

//==============================================================================
/** A part-edit page on a running processor, at the size the panel gives it. */
class PartEditPageTest  : public testing::Test
{
protected:
    // The panel's size matters: LayoutAtThePanelsSize checks exact bounds computed from 732 by
    // 440.
    PartEditPageTest()
    {
        page.setSize (732, 440);
    }

    /** The engine plays what was queued; the panel's next refresh reads it. */
    void apply()
    {
        // Runs one processor block so queued messages reach the engine, then refreshes so the page
        // reads the result.
        bridge.block();
        page.refresh();
    }

    /** The page opened for a part, as the panel's editPart does. */
    void show (int part)
    {
        // Sets the part directly and refreshes; clearing sent afterwards keeps each test's byte
        // comparisons free of anything from opening the page.
        page.part = part;
        page.refresh();
        bridge.sent.clear();
    }

    // Reads the engine's state directly, not the page's view, so it shows only what a block has
    // played.
    PartState engineState (int part)    { return bridge.engine().getPartState (part); }

    /** Whether the drum-note list draws the dot of an edited note in row. */
    bool rowMarked (int row)
    {
        // A cleared ARGB image one list row in size; the row is drawn unselected.
        juce::Image image (juce::Image::ARGB, 222, 18, true);
        {
            // Graphics lives in its own scope so drawing is finished before pixels are read.
            juce::Graphics g (image);
            page.paintListBoxItem (row, g, 222, 18, false);
        }
        // The dot is looked for 14 pixels from the right edge at mid-height, in palette 0's accent
        // colour.
        return image.getPixelAt (222 - 14, 9) == makePalette (0).accent;
    }

    int rowOf (int note)
    {
        const auto& notes = I::kitNotes (page);
        // Index of the note in the kit list; a note not listed gives notes.size(), one past the
        // last row.
        return (int) (std::find (notes.begin(), notes.end(), note) - notes.begin());
    }

    EditorBridge bridge;
    // The page is built from the bridge's callbacks, so everything it sends lands in bridge.sent.
    PartEditPage page { bridge.actions.getPart, bridge.send(), bridge.sendGroup(), bridge.programName() };
};

//==============================================================================
TEST_F (PartEditPageTest, EveryMelodicKnobSendsItsMessageAndShowsTheEnginesValue)
{
    using Knob = LcdKnob& (*) (PartEditPage&);
    using Field = int (*) (const PartState&);

    // Each case names a knob accessor, the value turned to, the exact bytes expected, a PartState
    // field and the value that field and the knob should show after a block.
    struct Case { const char* what; Knob knob; int value; Bytes sends; Field field; int engineValue; };

    // FINE values trace a 14-bit split with centre 64/0: 114 reads "+50" and sends 96/0, 14 sends
    // 32/0, and 65 sends 64/82, so one step is about 82 of the 14-bit value. MOD data gives
    // msb*128+lsb of 64 for 37, 128 for 74 and 220 for 127.
    const Case cases[] =
    {
        { "CUTOFF",     [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 3); }, 90,  cc (3, 74, 90), [] (const PartState& s) { return s.cutoff; }, 90 },
        { "RESONANCE",  [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 0); }, 10,  cc (3, 71, 10), [] (const PartState& s) { return s.resonance; }, 10 },
        { "RELEASE",    [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 1); }, 127, cc (3, 72, 127), [] (const PartState& s) { return s.release; }, 127 },
        { "ATTACK",     [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 2); }, 0,   cc (3, 73, 0),  [] (const PartState& s) { return s.attack; }, 0 },
        { "DECAY",      [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 4); }, 70,  cc (3, 75, 70), [] (const PartState& s) { return s.decay; }, 70 },
        { "RATE",       [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 5); }, 71,  cc (3, 76, 71), [] (const PartState& s) { return s.vibratoRate; }, 71 },
        { "DEPTH",      [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 6); }, 72,  cc (3, 77, 72), [] (const PartState& s) { return s.vibratoDepth; }, 72 },
        { "DELAY",      [] (PartEditPage& p) -> LcdKnob& { return I::sound (p, 7); }, 73,  cc (3, 78, 73), [] (const PartState& s) { return s.vibratoDelay; }, 73 },
        { "BASS",       [] (PartEditPage& p) -> LcdKnob& { return I::eq (p, 0); },    76,  nrpn (3, 88, 34, 76), [] (const PartState& s) { return s.eqBass; }, 76 },
        { "MID",        [] (PartEditPage& p) -> LcdKnob& { return I::eq (p, 1); },    52,  nrpn (3, 88, 39, 52), [] (const PartState& s) { return s.eqMid; }, 52 },
        { "TREBLE",     [] (PartEditPage& p) -> LcdKnob& { return I::eq (p, 2); },    70,  nrpn (3, 88, 36, 70), [] (const PartState& s) { return s.eqTreble; }, 70 },
        { "COARSE 16",  I::coarse,    16,  rpn (3, 2, 16, 0),  [] (const PartState& s) { return s.coarse; }, 16 },
        { "COARSE 112", I::coarse,    112, rpn (3, 2, 112, 0), [] (const PartState& s) { return s.coarse; }, 112 },
        { "FINE 14",    I::fine,      14,  rpn (3, 1, 32, 0),  [] (const PartState& s) { return s.fine; }, 14 },
        { "FINE 114",   I::fine,      114, rpn (3, 1, 96, 0),  [] (const PartState& s) { return s.fine; }, 114 },
        { "FINE 65",    I::fine,      65,  rpn (3, 1, 64, 82), [] (const PartState& s) { return s.fine; }, 65 },
        { "FINE 64",    I::fine,      64,  rpn (3, 1, 64, 0),  [] (const PartState& s) { return s.fine; }, 64 },
        { "BEND 24",    I::bendRange, 24,  rpn (3, 0, 24, 0),  [] (const PartState& s) { return s.bendRange; }, 24 },
        { "BEND 0",     I::bendRange, 0,   rpn (3, 0, 0, 0),   [] (const PartState& s) { return s.bendRange; }, 0 },
        { "MOD 127",    I::modDepth,  127, rpn (3, 5, 1, 92),  [] (const PartState& s) { return s.modDepth; }, 127 },
        { "MOD 0",      I::modDepth,  0,   rpn (3, 5, 0, 0),   [] (const PartState& s) { return s.modDepth; }, 0 },
        { "MOD 37",     I::modDepth,  37,  rpn (3, 5, 0, 64),  [] (const PartState& s) { return s.modDepth; }, 37 },
        { "MOD 74",     I::modDepth,  74,  rpn (3, 5, 1, 0),   [] (const PartState& s) { return s.modDepth; }, 74 },
        { "PORTA TIME", I::portaTime, 90,  cc (3, 5, 90),      [] (const PartState& s) { return s.portamentoTime; }, 90 },
    };

    // Part 2 is channel 3, matching the channel in every expected message below.
    show (2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared per case so each comparison holds only that knob's messages.
        bridge.sent.clear();
        turn (c.knob (page), c.value);
        EXPECT_EQ (bytesOf (bridge.sent), c.sends);

        // After the block both the engine field and the knob, re-read on refresh, must carry the
        // value, which checks the round trip rather than the slider keeping its own position.
        apply();
        EXPECT_EQ (c.field (engineState (2)), c.engineValue);
        EXPECT_EQ ((int) c.knob (page).slider.getValue(), c.engineValue);
    }

    // Other parts heard nothing.
    EXPECT_EQ (engineState (1), PartState());
    // Parts 1 and 3 are the neighbours of part 2; equal to a default PartState means no message
    // leaked to their channels.
    EXPECT_EQ (engineState (3), PartState());
}

// The cases use whatever part the page holds before any show, since only the knobs' text and
// default values are checked.
TEST_F (PartEditPageTest, KnobTextsAndDefaults)
{
    // Texts show how values are centred: cutoff and EQ read 0 at 64 and +12 at 76, coarse 40 reads
    // -24, and bend range and portamento time are shown raw.
    struct Case { LcdKnob& knob; int value; const char* text; int defaultValue; };

    const Case cases[] =
    {
        { I::sound (page, 3), 64,  "0",       64 },
        { I::sound (page, 3), 76,  "+12",     64 },
        { I::eq (page, 0),    76,  "+12 dB",  64 },
        { I::eq (page, 2),    64,  "0 dB",    64 },
        { I::eq (page, 1),    52,  "-12 dB",  64 },
        { I::coarse (page),   40,  "-24",     64 },
        { I::fine (page),     114, "+50",     64 },
        { I::bendRange (page), 12, "12",      2 },
        { I::portaTime (page), 20, "20",      20 },
        { I::modDepth (page), 37,  "37",      37 },
    };

    for (const auto& c : cases)
    {
        // Checks only the slider's formatting of the given value; the knob is not moved.
        EXPECT_EQ (c.knob.slider.getTextFromValue (c.value), c.text);
        // The double-click return value is each knob's default: 64 for centred knobs, 2 for bend
        // range, 20 for portamento time and 37 for modulation depth.
        EXPECT_EQ ((int) c.knob.slider.getDoubleClickReturnValue(), c.defaultValue) << c.text;
    }

    // A double-click returns a knob to its default and sends it.
    show (0);
    // Moved away from the default first so the double-click is a real change.
    turn (I::bendRange (page), 12);
    bridge.sent.clear();
    doubleClick (I::bendRange (page));
    // Part 0 is channel 1; bend range back to 2 arrives as RPN 0 with data 2/0.
    EXPECT_EQ (bytesOf (bridge.sent), rpn (1, 0, 2, 0));
}

TEST_F (PartEditPageTest, TogglesSendTheirControllersAndDimTheirKnobs)
{
    // Part 4 is channel 5; EQ and portamento start off, so their knobs start dimmed.
    show (4);
    EXPECT_TRUE (I::eq (page, 0).isDimmed());
    EXPECT_TRUE (I::portaTime (page).isDimmed());
    EXPECT_EQ (I::poly (page).getButtonText(), "POLY");

    // The toggle sends NRPN 88/32 with 127 for on and 0 for off.
    click (I::eqOn (page));
    EXPECT_EQ (bytesOf (bridge.sent), nrpn (5, 88, 32, 127));
    apply();
    EXPECT_TRUE (engineState (4).eqOn);
    // All three EQ knobs (bass, mid, treble) lose their dimming once the engine reports EQ on.
    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE (I::eq (page, b).isDimmed());

    bridge.sent.clear();
    click (I::eqOn (page));
    EXPECT_EQ (bytesOf (bridge.sent), nrpn (5, 88, 32, 0));
    apply();
    EXPECT_FALSE (engineState (4).eqOn);
    EXPECT_TRUE (I::eq (page, 1).isDimmed());

    // A dimmed knob still works.
    bridge.sent.clear();
    // Dimming is only a look: the knob still sends its NRPN while EQ is off.
    turn (I::eq (page, 1), 60);
    EXPECT_EQ (bytesOf (bridge.sent), nrpn (5, 88, 39, 60));

    bridge.sent.clear();
    // The POLY toggle relabels itself to MONO and sends CC 126 (mono on) with 1.
    click (I::poly (page));
    EXPECT_EQ (I::poly (page).getButtonText(), "MONO");
    EXPECT_EQ (bytesOf (bridge.sent), cc (5, 126, 1));
    apply();
    EXPECT_TRUE (engineState (4).mono);
    // Toggle state on means mono, as the engine's mono flag shows after the block.
    EXPECT_TRUE (I::poly (page).getToggleState());

    bridge.sent.clear();
    click (I::poly (page));
    EXPECT_EQ (I::poly (page).getButtonText(), "POLY");
    // Turning mono off sends CC 127 (poly on) with 0, not CC 126.
    EXPECT_EQ (bytesOf (bridge.sent), cc (5, 127, 0));
    apply();
    EXPECT_FALSE (engineState (4).mono);

    bridge.sent.clear();
    click (I::portamento (page));
    // Portamento toggles CC 65 between 127 and 0; its time knob is dimmed while it is off.
    EXPECT_EQ (bytesOf (bridge.sent), cc (5, 65, 127));
    apply();
    EXPECT_TRUE (engineState (4).portamento);
    EXPECT_FALSE (I::portaTime (page).isDimmed());

    bridge.sent.clear();
    click (I::portamento (page));
    EXPECT_EQ (bytesOf (bridge.sent), cc (5, 65, 0));
    apply();
    EXPECT_FALSE (engineState (4).portamento);
    EXPECT_TRUE (I::portaTime (page).isDimmed());
}

TEST_F (PartEditPageTest, ResetPartReturnsTheSoundSettingsAndLeavesTheRest)
{
    // Channel 6 is part 5: program, level, pan and reverb are set along with filter, EQ, pitch
    // RPNs and play-mode controllers, so reset has to tell the two groups apart.
    bridge.h.process (512, MidiSequence()
                               .bankProgram (6, 121, 0, 40)
                               .cc (6, 7, 50).cc (6, 10, 20).cc (6, 91, 90)
                               .cc (6, 71, 0).cc (6, 78, 127).cc (6, 74, 30)
                               .nrpn (6, 88, 32, 127).nrpn (6, 88, 34, 70).nrpn (6, 88, 36, 55)
                               .rpn (6, 2, 70 * 128).rpn (6, 1, 4096).rpn (6, 0, 12 * 128).rpn (6, 5, 200)
                               .cc (6, 126, 1).cc (6, 65, 127).cc (6, 5, 99));
    show (5);
    const auto before = engineState (5);
    // Guards that the sequence took effect, so the reset below is a real change.
    ASSERT_TRUE (before.mono && before.eqOn && before.portamento);

    // Reset sends messages that only the next block applies.
    click (I::reset (page));
    apply();

    // Only program, level, pan and reverb survive the reset; every other field must be back at its
    // PartState default.
    auto expected = PartState();
    expected.program = 40;
    expected.level = 50;
    expected.pan = 20;
    expected.reverb = 90;
    EXPECT_EQ (engineState (5), expected);
    // Resonance back at its centre 64 and the play mode label back to POLY show the page followed
    // the engine.
    EXPECT_EQ ((int) I::sound (page, 0).slider.getValue(), 64);
    EXPECT_EQ (I::poly (page).getButtonText(), "POLY");
}

TEST_F (PartEditPageTest, NavigationWrapsAndReadsTheNewPartAtOnce)
{
    // Channel 16 is part 15; parts 0 and 1 get different cutoffs so each move can be told apart by
    // the CUTOFF knob.
    bridge.h.process (512, MidiSequence().cc (16, 74, 100).cc (1, 74, 10).cc (2, 74, 20));
    show (0);
    EXPECT_EQ ((int) I::sound (page, 3).slider.getValue(), 10);

    // Previous from part 0 wraps to part 15, and the new part's cutoff shows without a block or
    // refresh call.
    I::previous (page).onClick();
    EXPECT_EQ (page.part, 15);
    EXPECT_EQ ((int) I::sound (page, 3).slider.getValue(), 100);

    I::next (page).onClick();
    // Next from 15 wraps back to 0.
    EXPECT_EQ (page.part, 0);
    I::next (page).onClick();
    EXPECT_EQ (page.part, 1);
    EXPECT_EQ ((int) I::sound (page, 3).slider.getValue(), 20);

    EXPECT_EQ (I::previous (page).getName(), "Previous part");
    EXPECT_EQ (I::next (page).getTooltip(), "Next part");
    // Moving between parts sends nothing.
    EXPECT_TRUE (bridge.sent.empty());
}

TEST_F (PartEditPageTest, ThePageFollowsAPartChangedByMidiAndRefreshNeverSends)
{
    // Part 0 shows program 1 with its name, numbered from 1, and the first family colour.
    show (0);
    EXPECT_EQ (I::instrument (page).getText(), "001 Acoustic Grand Piano");
    EXPECT_EQ (I::colour (page), familyColours[0]);

    // A MIDI track changes the part: program, controllers, an RPN.
    bridge.h.process (512, MidiSequence().bankProgram (1, 121, 0, 127).cc (1, 73, 5).rpn (1, 0, 7 * 128).cc (1, 126, 1));
    // Only a refresh, no apply: the state was changed by processing, not by the page.
    page.refresh();
    // Program 127 is shown as 128; its family colour index is 15, consistent with eight programs
    // per family (0 gives 0, 40 gives 5 in the snapshot test).
    EXPECT_EQ (I::instrument (page).getText(), "128 Gunshot");
    EXPECT_EQ (I::colour (page), familyColours[15]);
    EXPECT_EQ ((int) I::sound (page, 2).slider.getValue(), 5);
    EXPECT_EQ ((int) I::bendRange (page).slider.getValue(), 7);
    EXPECT_EQ (I::poly (page).getButtonText(), "MONO");
    EXPECT_TRUE (I::poly (page).getToggleState());

    // ...then makes it a drum part: the page takes the kit layout.
    bridge.h.process (512, MidiSequence().bankProgram (1, 120, 0, 16));
    page.refresh();
    EXPECT_TRUE (I::kitMode (page));
    EXPECT_EQ (I::instrument (page).getText(), "Power Set");
    EXPECT_EQ (I::colour (page), drumKitColour);
    EXPECT_EQ (I::kitGroups (page)[1].title, "NOTE 38  POWER SNARE");
    // Refresh only reads, even when the layout switches.
    EXPECT_TRUE (bridge.sent.empty());

    // ...and back to a melodic sound.
    bridge.h.process (512, MidiSequence().bankProgram (1, 121, 0, 0).cc (1, 74, 100));
    page.refresh();
    EXPECT_FALSE (I::kitMode (page));
    EXPECT_EQ ((int) I::sound (page, 3).slider.getValue(), 100);
    EXPECT_TRUE (bridge.sent.empty());
}

TEST_F (PartEditPageTest, ThePageShowsEditsStillQueuedWhileNoBlockRuns)
{
    // A host with its audio stopped: what the panel sent is shown at once.
    show (2);
    // Sent straight through the bridge without a block, as a panel would while the host is
    // stopped.
    bridge.send() (juce::MidiMessage::controllerEvent (3, 7, 42));
    bridge.send() (juce::MidiMessage::controllerEvent (3, 74, 90));
    page.refresh();

    // The page's state overlays the queued level 42 on the engine's part, while the engine still
    // reports its default 100.
    EXPECT_EQ (I::state (page).level, 42);
    EXPECT_EQ ((int) I::sound (page, 3).slider.getValue(), 90);
    EXPECT_EQ (engineState (2).level, 100) << "no block has played them";
}

TEST_F (PartEditPageTest, PlayNoteEndsItsNoteAfterThePageIsGone)
{
    // A page created on its own so it can be destroyed while its note is still sounding.
    auto doomed = std::make_unique<PartEditPage> (bridge.actions.getPart, bridge.send(), bridge.sendGroup(),
                                                 bridge.programName());
    // Part 6 is channel 7, so the note-on status is 0x96 and the note-off 0x86.
    doomed->part = 6;
    doomed->playNote (60);
    doomed.reset();

    // Only the note-on is sent at once; the note-off follows later from a scheduled callback.
    ASSERT_EQ (bridge.sent.size(), 1u);
    // Pumps the message loop until the delayed note-off arrives, up to 5000 ms; it must still come
    // after the page is gone.
    EXPECT_TRUE (EditorBridge::pumpMessagesUntil ([this] { return bridge.sent.size() == 2; }, 5000));
    EXPECT_EQ (bytesOf (bridge.sent), (Bytes { 0x96, 60, 100, 0x86, 60, 0 }));

    // Without a send function nothing is played and nothing is scheduled:
    // no call of the empty function, and no note-off for the bridge later.
    PartEditPage silent { bridge.actions.getPart, {}, {}, bridge.programName() };
    // With empty send functions playNote, reset and the EQ toggle must neither call them nor
    // schedule anything.
    silent.playNote (60);
    click (I::reset (silent));
    click (I::eqOn (silent));
    int ticks = 0;
    // The condition never holds, so this pumps the whole 700 ms, longer than the note-off delay,
    // letting any scheduled note-off fire.
    EditorBridge::pumpMessagesUntil ([&ticks] { return ++ticks < 0; }, 700);
    // Still only the two messages from the first page.
    EXPECT_EQ (bridge.sent.size(), 2u);
}

TEST_F (PartEditPageTest, ANoteOffDueAfterTheProcessorHasGoneIsDropped)
{
    // A host may close the editor and destroy the plug-in within the note's
    // 400 ms: the pending note-off must not reach a processor that is gone.
    // The messages go to a recording sink behind the same weak reference
    // that guards the processor's queue, so what gets past it shows here,
    // and the processor that stays shows that the note-off is due at all.
    for (const bool processorGoes : { false, true })
    {
        // Both runs share the setup; only whether the harness is destroyed before the note-off
        // differs.
        SCOPED_TRACE (processorGoes ? "processor gone" : "processor kept");
        auto harness = std::make_unique<ProcessorHarness> (false);
        std::vector<juce::MidiMessage> arrived;
        // actions is built from the harness's processor with a recording sink instead of the
        // bridge.
        const PanelActions actions { harness->processor, [&arrived] (const juce::MidiMessage& m) { arrived.push_back (m); } };

        auto markerRan = std::make_shared<bool> (false);

        {
            // The page is destroyed at the end of the block, leaving only its scheduled note-off.
            PartEditPage doomed { actions.getPart, actions.send, actions.sendGroup, actions.programName };
            doomed.playNote (60);
        }

        // Due after the note-off's 400 ms: once it has run, so has the note-off.
        juce::Timer::callAfterDelay (450, [markerRan] { *markerRan = true; });
        // Part 0, channel 1: the note-on arrives at once as 0x90 with velocity 100.
        ASSERT_EQ (bytesOf (arrived), (Bytes { 0x90, 60, 100 }));

        if (processorGoes)
            harness.reset();

        // Waits for the 450 ms marker; timers run on the message thread, so by then the 400 ms
        // note-off has had its turn.
        ASSERT_TRUE (EditorBridge::pumpMessagesUntil ([markerRan] { return *markerRan; }, 5000));
        // With the processor kept the note-off 0x80 60 0 arrives, which shows the case being
        // tested happens at all; with it gone nothing more arrives.
        EXPECT_EQ (bytesOf (arrived), processorGoes ? (Bytes { 0x90, 60, 100 }) : (Bytes { 0x90, 60, 100, 0x80, 60, 0 }));
    }
}

TEST_F (PartEditPageTest, PreviewPlaysMiddleCOrTheSelectedDrumNote)
{
    // Pressing and releasing the preview button sends a note-on and then a note-off; sent is
    // cleared first so only these bytes are returned.
    const auto preview = [this]
    {
        bridge.sent.clear();
        I::preview (page).setState (juce::Button::buttonDown);
        I::preview (page).setState (juce::Button::buttonNormal);
        return bytesOf (bridge.sent);
    };

    show (1);
    // A melodic part previews middle C, note 60, on its own channel (part 1 is channel 2, status
    // 0x91).
    EXPECT_EQ (preview(), (Bytes { 0x91, 60, 100, 0x81, 60, 0 }));

    show (9);
    // Part 9 is channel 10, a drum part by default; with nothing chosen, note 38 is previewed.
    EXPECT_EQ (preview(), (Bytes { 0x99, 38, 100, 0x89, 38, 0 }));
    // Selecting a row changes the previewed note.
    page.selectedRowsChanged (rowOf (42));
    EXPECT_EQ (preview(), (Bytes { 0x99, 42, 100, 0x89, 42, 0 }));
}

//==============================================================================
TEST_F (PartEditPageTest, KitListFollowsTheDrumSetAndKeepsTheSelectedNoteWhereItCan)
{
    // Part 9 opens in kit mode with the note list and kit controls in place of melodic-only ones.
    show (9);
    ASSERT_TRUE (I::kitMode (page));
    EXPECT_EQ (I::reset (page).getButtonText(), "Reset kit");
    EXPECT_TRUE (I::noteList (page).isVisible());
    EXPECT_EQ (I::noteList (page).getName(), "Notes");
    EXPECT_FALSE (I::sound (page, 2).isVisible());          // ATTACK: melodic only
    EXPECT_TRUE (I::sound (page, 3).isVisible());           // CUTOFF: in both
    EXPECT_TRUE (I::eqOn (page).isVisible());
    EXPECT_FALSE (I::poly (page).isVisible());

    // Each case is a kit program on bank 120 with its note count, first and last note, the
    // selection the page should end up with and the note group's title.
    struct Case { int program; int rows, first, last; int selected; const char* title; };

    // Note 38 stays selected while each set lists it; program 56 starts at 39, so the selection
    // moves to 39, and program 25 keeps 39 because it lists it.
    const Case cases[] =
    {
        {  0, 61, 27, 87, 38, "NOTE 38  ACOUSTIC SNARE" },
        { 48, 62, 27, 88, 38, "NOTE 38  CONCERT SNARE 1" },
        { 56, 46, 39, 84, 39, "NOTE 39  HIGH Q" },
        { 25, 61, 27, 87, 39, "NOTE 39  HAND CLAP" },        // 39 stays listed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        // Channel 10 is part 9, the page's part.
        bridge.h.process (512, MidiSequence().bankProgram (10, 120, 0, c.program));
        page.refresh();

        const auto& notes = I::kitNotes (page);
        // Checked before front() and back() are read.
        ASSERT_EQ ((int) notes.size(), c.rows);
        EXPECT_EQ (notes.front(), c.first);
        EXPECT_EQ (notes.back(), c.last);
        // The list box's row count matches the kit note list.
        EXPECT_EQ (page.getNumRows(), c.rows);
        EXPECT_EQ (I::selectedNote (page), c.selected);
        // The list's selected row follows the page's selected note.
        EXPECT_EQ (I::noteList (page).getSelectedRow(), rowOf (c.selected));
        EXPECT_EQ (I::kitGroups (page)[1].title, c.title);
    }

    // Keyboard selection shows a note without playing it; a click plays it.
    bridge.sent.clear();
    // Selection from the keyboard only updates the title and knobs; nothing is sent.
    I::noteList (page).selectRow (rowOf (42));
    EXPECT_EQ (I::selectedNote (page), 42);
    EXPECT_EQ (I::kitGroups (page)[1].title, "NOTE 42  ANALOG CLOSED HI-HAT 1");
    EXPECT_TRUE (bridge.sent.empty());
    page.listBoxItemClicked (rowOf (42), mouseEventOn (I::noteList (page), { 1, 1 }, leftButton, false));
    // A click sends the note-on at once; only one message is in sent.
    ASSERT_EQ (bridge.sent.size(), 1u);
    EXPECT_EQ (bytesOf (bridge.sent), (Bytes { 0x99, 42, 100 }));

    // Rows outside the list are ignored.
    page.listBoxItemClicked (500, mouseEventOn (I::noteList (page), { 1, 1 }, leftButton, false));
    page.selectedRowsChanged (-1);
    EXPECT_EQ (bridge.sent.size(), 1u);
    EXPECT_EQ (I::selectedNote (page), 42);
}

TEST_F (PartEditPageTest, AMelodicPartSwitchedToADrumSetTakesTheKitLayoutAndBack)
{
    show (0);
    ASSERT_FALSE (I::kitMode (page));
    // The melodic layout's reset label; its width is kept to compare with the kit label.
    EXPECT_EQ (I::reset (page).getButtonText(), "Reset part");
    const auto resetWidth = I::reset (page).getWidth();

    // Sent through PartRow's instrument menu path, as the panel does; apply plays it and
    // refreshes.
    PartRow::sendInstrumentChoice (5000 + 32, 0, bridge.sendGroup());   // Jazz Set from the instrument menu
    apply();
    EXPECT_TRUE (I::kitMode (page));
    EXPECT_EQ (I::instrument (page).getText(), "Jazz Set");
    EXPECT_EQ (I::kitGroups (page)[1].title, "NOTE 38  JAZZ SNARE");
    // The reset button keeps its width with the longer label.
    EXPECT_EQ (I::reset (page).getWidth(), resetWidth);

    PartRow::sendInstrumentChoice (1000 + 16 * 40, 0, bridge.sendGroup());   // Violin
    apply();
    // Back on a melodic sound, the kit list and play button are hidden and the melodic-only
    // controls shown.
    EXPECT_FALSE (I::kitMode (page));
    EXPECT_FALSE (I::noteList (page).isVisible());
    EXPECT_TRUE (I::sound (page, 2).isVisible());
    EXPECT_TRUE (I::poly (page).isVisible());
    EXPECT_FALSE (I::play (page).isVisible());
}

TEST_F (PartEditPageTest, DrumNoteEditsSendNrpnsMarkTheNoteAndSurviveSaveButNotAKitChange)
{
    // Part 9 is the default drum part; note 38 starts unedited, so its row has no dot.
    show (9);
    const auto row38 = rowOf (38);
    EXPECT_FALSE (rowMarked (row38));

    // The knob index on the note group, the value turned to, the NRPN MSB expected and the
    // DrumNote field it sets.
    struct Case { int knob, value, msb; int DrumNote::* field; };

    const Case cases[] =
    {
        { 0, 100, 26, &DrumNote::level },
        { 1,   1, 28, &DrumNote::pan },
        { 2,  70, 24, &DrumNote::coarse },
        { 3,  20, 25, &DrumNote::fine },
        { 4,  10, 29, &DrumNote::reverb },
        { 5,  90, 30, &DrumNote::chorus },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.msb);
        bridge.sent.clear();
        turn (I::note (page, c.knob), c.value);
        // Drum note edits send NRPN with the parameter in the MSB and the selected note, 38, in
        // the LSB.
        EXPECT_EQ (bytesOf (bridge.sent), nrpn (10, c.msb, 38, c.value));
        apply();
        // drumNotes is indexed by note number, so note 38's entry holds the new field value.
        EXPECT_EQ (engineState (9).drumNotes[38].*c.field, c.value);
        EXPECT_EQ ((int) I::note (page, c.knob).slider.getValue(), c.value);
    }

    // Pan 1 reads "L63", the left side of a centre at 64.
    EXPECT_EQ (I::note (page, 1).slider.getTextFromValue (1), "L63");
    EXPECT_TRUE (rowMarked (row38));
    // Only the edited note gets a dot.
    EXPECT_FALSE (rowMarked (rowOf (36)));

    // Saved with the host's project and restored into a new instance.
    juce::MemoryBlock saved;
    // State goes through the processor's save and restore, as a host project would.
    bridge.h.processor.getStateInformation (saved);
    {
        EditorBridge restored;
        restored.h.processor.setStateInformation (saved.getData(), (int) saved.getSize());
        // One block so the restored engine state is current before the page reads it.
        restored.block();
        PartEditPage other { restored.actions.getPart, restored.send(), restored.sendGroup(), restored.programName() };
        other.setSize (732, 440);
        other.part = 9;
        other.refresh();
        EXPECT_EQ ((int) I::note (other, 0).slider.getValue(), 100);
        EXPECT_EQ ((int) I::note (other, 5).slider.getValue(), 90);
        // Note 38 is still edited in the restored instance.
        EXPECT_FALSE (I::state (other).isDrumNoteAtDefault (38));
    }

    // Choosing another kit returns every note to the set's defaults.
    bridge.h.process (512, MidiSequence().bankProgram (10, 120, 0, 8));
    page.refresh();
    EXPECT_EQ (engineState (9).drumNotes[38], engineState (9).defaultDrumNote (38));
    EXPECT_FALSE (rowMarked (rowOf (38)));
    // Note 38's level goes back to 127, its default.
    EXPECT_EQ ((int) I::note (page, 0).slider.getValue(), 127);
}

TEST_F (PartEditPageTest, ResetKitClearsTheMarksAndDoubleClickReturnsToTheNotesOwnSends)
{
    show (9);
    // Note 38's defaults in the current set; chorus and reverb defaults vary by note, level is
    // always 127.
    const auto d38 = engineState (9).defaultDrumNote (38);
    EXPECT_EQ ((int) I::note (page, 5).slider.getDoubleClickReturnValue(), d38.chorus);
    EXPECT_EQ ((int) I::note (page, 4).slider.getDoubleClickReturnValue(), d38.reverb);
    EXPECT_EQ ((int) I::note (page, 0).slider.getDoubleClickReturnValue(), 127);

    // Two edits make note 38 differ from its defaults.
    turn (I::note (page, 5), 100);
    turn (I::note (page, 0), 30);
    apply();
    EXPECT_TRUE (rowMarked (rowOf (38)));

    // Double-click returns CHORUS to the note's own send in this set, and sends it.
    bridge.sent.clear();
    doubleClick (I::note (page, 5));
    // Double-click sends the note's own chorus default as an NRPN, not a fixed centre value.
    EXPECT_EQ (bytesOf (bridge.sent), nrpn (10, 30, 38, d38.chorus));

    // Selecting note 51 and editing its coarse tuning marks a second row.
    page.selectedRowsChanged (rowOf (51));
    turn (I::note (page, 2), 80);
    apply();
    EXPECT_TRUE (rowMarked (rowOf (51)));

    // Reset kit: the part's sound settings, then the set chosen again.
    bridge.sent.clear();
    click (I::reset (page));
    const auto sent = bytesOf (bridge.sent);
    // At least nine bytes: the reset part's messages come before the last eight bytes.
    ASSERT_GE (sent.size(), 9u);
    // The last eight bytes reselect the set on channel 10: bank MSB 120, bank LSB 0, then the
    // program, which clears every note edit.
    EXPECT_EQ (Bytes (sent.end() - 8, sent.end()), (Bytes { 0xB9, 0, 120, 0xB9, 32, 0, 0xC9, 0 }));
    apply();
    EXPECT_FALSE (rowMarked (rowOf (38)));
    EXPECT_FALSE (rowMarked (rowOf (51)));
    EXPECT_TRUE (engineState (9).isDrumNoteAtDefault (51));
    // Reset keeps the selected note.
    EXPECT_EQ (I::selectedNote (page), 51);
}

TEST_F (PartEditPageTest, NavigatingThroughAMelodicPartKeepsTheKitListAndSelectedNote)
{
    // Channel 12 carries part index 11; the Standard Set (program 0 on bank 120) with note 42's
    // level at 5.
    bridge.h.process (512, MidiSequence().bankProgram (12, 120, 0, 0).nrpn (12, 26, 42, 5));
    show (9);
    page.selectedRowsChanged (rowOf (42));
    // The address of the note list's data, to check that navigation reuses the same list.
    const auto* listBefore = I::kitNotes (page).data();

    I::next (page).onClick();           // part 11, melodic
    ASSERT_FALSE (I::kitMode (page));
    I::next (page).onClick();           // part 12: the Standard Set too, with note 42 edited
    ASSERT_TRUE (I::kitMode (page));
    EXPECT_EQ (I::selectedNote (page), 42);
    // Same set, same data pointer: the list was not rebuilt, and the selected note kept on the way
    // through a melodic part.
    EXPECT_EQ (I::kitNotes (page).data(), listBefore);
    // Note knobs show part 11's own note 42 level, 5, not part 9's.
    EXPECT_EQ ((int) I::note (page, 0).slider.getValue(), 5);
    EXPECT_TRUE (rowMarked (rowOf (42)));
}

//==============================================================================
TEST_F (PartEditPageTest, LayoutAtThePanelsSize)
{
    using R = juce::Rectangle<int>;
    show (0);

    // Help strip along the bottom, 32 high, 6 pixels in from each side.
    EXPECT_EQ (I::helpArea (page), R (6, 408, 720, 32));

    // Two columns 361 wide with a 10 gap (361 + 10 + 361 = 732), three rows 113 high starting at
    // 44 with 10 between, ending at 403 above the help area at 408.
    const R melodic[] = { { 0, 44, 361, 113 }, { 371, 44, 361, 113 }, { 0, 167, 361, 113 },
                          { 371, 167, 361, 113 }, { 0, 290, 361, 113 }, { 371, 290, 361, 113 } };
    const char* titles[] = { "FILTER", "ENVELOPE", "VIBRATO", "EQUALIZER", "PITCH", "PLAY MODE" };

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (I::melodicGroups (page)[i].area, melodic[i]) << i;
        EXPECT_EQ (I::melodicGroups (page)[i].title, titles[i]);
    }

    // Melodic knobs are 84 wide, 14 in from the group's left edge and 30 below its top.
    EXPECT_EQ (I::sound (page, 3).getBounds(), R (14, 74, 84, 75));      // CUTOFF
    EXPECT_EQ (I::sound (page, 0).getBounds(), R (98, 74, 84, 75));      // RESONANCE
    EXPECT_EQ (I::eqOn (page).getBounds(), R (670, 174, 48, 22));
    EXPECT_EQ (I::poly (page).getBounds(), R (385, 329, 100, 24));
    EXPECT_EQ (I::portamento (page).getBounds(), R (385, 361, 100, 24));
    EXPECT_EQ (I::portaTime (page).getBounds(), R (493, 320, 84, 75));
    EXPECT_EQ (I::modDepth (page).getBounds(), R (577, 320, 84, 75));
    EXPECT_EQ (I::previous (page).getBounds(), R (0, 2, 30, 28));
    EXPECT_EQ (I::swatchArea (page), R (116, 6, 5, 20));

    show (9);
    // Kit layout: a 250-wide list column, a 10 gap, then three 472-wide groups in the melodic
    // rows.
    const R kit[] = { { 0, 44, 250, 360 }, { 260, 44, 472, 113 }, { 260, 167, 472, 113 }, { 260, 290, 472, 113 } };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (I::kitGroups (page)[i].area, kit[i]) << i;

    EXPECT_EQ (I::noteList (page).getBounds(), R (14, 74, 222, 322));
    EXPECT_EQ (I::play (page).getBounds(), R (658, 51, 60, 22));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (I::note (page, k).getBounds(), R (274 + 74 * k, 74, 74, 75)) << k;
    EXPECT_EQ (I::sound (page, 3).getBounds(), R (274, 197, 84, 75));
    EXPECT_EQ (I::sound (page, 0).getBounds(), R (358, 197, 84, 75));
    EXPECT_EQ (I::eqOn (page).getBounds(), R (670, 297, 48, 22));

    // Squeezed to a few pixels: no area the page computes gets a negative
    // size. Its children's bounds cannot show one: the framework clamps a
    // component's size to zero in setBounds. The areas are the page's own
    // arithmetic and must not need that.
    for (const auto size : { juce::Point { 3, 3 }, { 40, 500 }, { 732, 20 }, { 0, 0 } })
    {
        for (const int part : { 0, 9 })
        {
            show (part);
            // The size is set after show, so the page lays out at the squeezed size.
            page.setSize (size.x, size.y);
            const auto where = juce::String (size.x) + "x" + juce::String (size.y) + " part " + juce::String (part);
            // Checks that an area's width and height are not negative.
            const auto check = [&] (R r, const juce::String& what)
            {
                EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << where << " " << what << " " << r.toString();
            };

            for (const auto& g : I::melodicGroups (page))
                check (g.area, g.title);
            for (const auto& g : I::kitGroups (page))
                check (g.area, g.title);
            check (I::helpArea (page), "help");
            check (I::swatchArea (page), "swatch");
        }
    }
}

TEST_F (PartEditPageTest, RefreshRepaintsOnlyWhatChanged)
{
    show (9);
    // Records the page's repaint calls from here on: areas repainted and the count of whole-page
    // repaints.
    auto& recorder = RepaintRecorder::on (page);

    // Knob value boxes are repainted on every refresh; nothing else is
    // while the part stays as it was.
    std::vector<juce::Rectangle<int>> valueBoxes;
    // Every knob's value box in page coordinates, from the three knob groups of the kit layout.
    for (auto* knob : I::kitGroups (page)[1].knobs)
        valueBoxes.push_back (knob->getValueArea() + knob->getPosition());
    for (auto* knob : I::kitGroups (page)[2].knobs)
        valueBoxes.push_back (knob->getValueArea() + knob->getPosition());
    for (auto* knob : I::kitGroups (page)[3].knobs)
        valueBoxes.push_back (knob->getValueArea() + knob->getPosition());

    // True when every repainted area lies inside some value box and the whole page was not
    // repainted.
    const auto onlyValueBoxes = [&]
    {
        for (const auto& area : recorder.areas)
            if (std::none_of (valueBoxes.begin(), valueBoxes.end(), [&] (auto box) { return box.contains (area); }))
                return false;
        return recorder.whole == 0;
    };

    recorder.clear();
    // Part unchanged: only value boxes may be repainted.
    page.refresh();
    EXPECT_TRUE (onlyValueBoxes());

    // A drum note edited elsewhere: the list is repainted for its dot.
    bridge.h.process (512, MidiSequence().nrpn (10, 26, 50, 3));
    recorder.clear();
    page.refresh();
    const auto list = I::noteList (page).getBounds();
    EXPECT_TRUE (std::any_of (recorder.areas.begin(), recorder.areas.end(), [&] (auto a) { return a.contains (list); }));
    EXPECT_EQ (recorder.whole, 0);

    // Another kit with the same selected note: the note title changes.
    bridge.h.process (512, MidiSequence().bankProgram (10, 120, 0, 32));
    recorder.clear();
    page.refresh();
    const auto noteGroup = I::kitGroups (page)[1].area;
    EXPECT_TRUE (std::any_of (recorder.areas.begin(), recorder.areas.end(), [&] (auto a) { return a == noteGroup; }));
    EXPECT_EQ (recorder.whole, 0);

    // A melodic part: the whole page changes layout; then a new family
    // repaints the swatch alone besides the value boxes and the name.
    bridge.h.process (512, MidiSequence().bankProgram (10, 121, 0, 0));
    page.refresh();
    // Program 40 is in another family, so the swatch changes colour.
    bridge.h.process (512, MidiSequence().program (10, 40));
    recorder.clear();
    page.refresh();
    EXPECT_EQ (recorder.whole, 0);
    EXPECT_TRUE (std::any_of (recorder.areas.begin(), recorder.areas.end(), [&] (auto a) { return a == I::swatchArea (page); }));
    for (const auto& area : recorder.areas)
        EXPECT_FALSE (area.intersects (I::helpArea (page))) << area.toString();
}
