/*
 * Builds sixteen PartRows on an EditorBridge and checks how they turn clicks, typing and menu
 * choices into MIDI messages or engine flags. A hand-written refresh mirrors the panel's timer and
 * carries the engine's state back into the rows. Many tests send something, call bridge.block(),
 * and only then refresh, because the rows show only what the engine reports. The tests also cover
 * the meter's decay, the parsing of typed values and which areas a refresh repaints.
 */
#include "editor/PartRow.h"
#include "editor/PartRowInstrumentDisplay.h"
#include "editor/PartRowOutputDisplay.h"
#include "editor/EditorBridge.h"
#include "editor/PartRowInspector.h"
#include "gm2/Gm2DrumSets.h"
#include "look/CategoryColours.h"
#include "support/MidiSequence.h"
#include "widgets/RepaintRecorder.h"
#include "widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>

using I = PartRowInspector;

namespace
{
    // An expected status byte and data bytes, with data2 compared only for messages that have a
    // third byte.
    struct Bytes { int status, data1, data2; };

    bool sameBytes (const juce::MidiMessage& m, Bytes b)
    {
        const auto* d = m.getRawData();
        // Because the third byte is skipped on two-byte messages, a program change matches
        // whatever data2 the expectation holds.
        return d[0] == b.status && d[1] == b.data1 && (m.getRawDataSize() < 3 || d[2] == b.data2);
    }

    std::string bytesOf (const juce::MidiMessage& m)
    {
        // A hex dump of the raw bytes, streamed into failure messages.
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize()).toStdString();
    }
}

//==============================================================================
/** The 16 rows of a parts page on a running processor, refreshed the way
    the panel's timer refreshes them. */
class PartRowTest  : public testing::Test
{
protected:
    PartRowTest()
    {
        for (int i = 0; i < 16; ++i)
        {
            // Each row gets the bridge's single-message and grouped senders, its program-name
            // lookup and the mute and solo callbacks for its own part index.
            rows.push_back (std::make_unique<PartRow> (i, bridge.send(), bridge.sendGroup(), bridge.programName(),
                                                      bridge.onMute (i), bridge.onSolo (i)));
            // The output callback is assigned after construction rather than passed to the
            // constructor like mute and solo.
            rows.back()->onOutputChange = bridge.onOutput (i);
            // Gives each row a real size, which the tests' clicks rely on, since they aim at areas
            // computed from the row's layout.
            rows.back()->setSize (732, 26);
        }
    }

    /** What the panel's 33 ms refresh does for each row. */
    void refresh()
    {
        // Passes each row its part state, the activity count, the mute and solo flags, whether the
        // part is silenced and its output. The activity count is swapped for 0, so each note's
        // activity reaches the meter on one refresh only.
        auto& e = bridge.engine();

        for (int p = 0; p < 16; ++p)
            rows[(size_t) p]->update (e.getPartState (p), e.activity[(size_t) p].exchange (0),
                                      e.muted[(size_t) p].load(), e.soloed[(size_t) p].load(),
                                      e.isPartSilenced (p), e.partOutput[(size_t) p].load());
    }

    PartRow& row (int index)   { return *rows[(size_t) index]; }

    /** Types into the level entry as the user does: double-click the
        number, type, Return. The level afterwards. */
    int typeLevel (PartRow& r, const juce::String& text)
    {
        // The double-click carries a click count of 2 and lands at the centre of the level number,
        // which opens the level entry.
        const auto area = I::levelTextArea (r);
        r.mouseDoubleClick (mouseEventOn (r, area.getCentre(), leftButton, false, 2));
        EXPECT_TRUE (I::levelEntry (r).isVisible());
        // The text is set without notification; onReturnKey then commits it, the way the Return
        // key would.
        I::levelEntry (r).setText (text, false);
        I::levelEntry (r).onReturnKey();
        EXPECT_FALSE (I::levelEntry (r).isVisible());
        return (int) I::level (r).getValue();
    }

    /** Types over a knob: right-click without moving, type, Return. The
        knob's value afterwards. */
    int typeKnob (PartRow& r, juce::Slider& knob, const juce::String& text)
    {
        // A right-button mouse-up with the dragged flag false, 12 px into the knob, opens the
        // shared knob entry.
        r.mouseUp (mouseEventOn (knob, { 12, 12 }, rightButton, false));
        auto& entry = I::knobEntry (r);
        EXPECT_TRUE (entry.isVisible());
        // The entry opens pre-filled with the knob's own text for its current value.
        EXPECT_EQ (entry.getText(), knob.getTextFromValue (knob.getValue()));
        entry.setText (text, false);
        entry.onReturnKey();
        return (int) knob.getValue();
    }

    EditorBridge bridge;
    // Owned in part order, so row(i) is part i on MIDI channel i + 1.
    std::vector<std::unique_ptr<PartRow>> rows;
};

//==============================================================================
TEST_F (PartRowTest, RowsStartAsTheEngineDefaultsBeforeTheFirstRefresh)
{
    struct Case { int index; const char* name; juce::uint32 colour; int previewNote; };

    // Parts 0 and 15 start on the first melodic program, with the first family colour and preview
    // note 60. Part 9, the drum channel, starts on the Standard Set with the drum kit colour and
    // preview note 38.
    const Case cases[] =
    {
        { 0, "001 Acoustic Grand Piano", familyColours[0], 60 },
        { 9, "Standard Set",             drumKitColour,    38 },
        { 15, "001 Acoustic Grand Piano", familyColours[0], 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto& r = row (c.index);
        EXPECT_EQ (I::instrument (r).getText(), c.name);
        EXPECT_EQ (I::colour (r), c.colour);
        // The level bar's track takes the category colour as well as the swatch.
        EXPECT_EQ (I::level (r).findColour (juce::Slider::trackColourId).getARGB(), c.colour);

        // Holding the preview button plays the part's note; letting go ends it.
        bridge.sent.clear();
        // Pressing and then releasing produces a note-on at velocity 100 and a note-off on the
        // part's channel. For index 9 that is 0x99 38 100 followed by 0x89 38 0.
        I::preview (r).setState (juce::Button::buttonDown);
        I::preview (r).setState (juce::Button::buttonNormal);
        ASSERT_EQ (bridge.sent.size(), 2u);
        EXPECT_TRUE (sameBytes (bridge.sent[0], { 0x90 + c.index, c.previewNote, 100 })) << bytesOf (bridge.sent[0]);
        EXPECT_TRUE (sameBytes (bridge.sent[1], { 0x80 + c.index, c.previewNote, 0 })) << bytesOf (bridge.sent[1]);
    }

    // The engine agrees: a first refresh changes no name.
    bridge.block();
    refresh();
    EXPECT_EQ (I::instrument (row (9)).getText(), "Standard Set");
    EXPECT_EQ (I::instrument (row (0)).getText(), "001 Acoustic Grand Piano");
}

TEST_F (PartRowTest, InstrumentChoicesSendBankSelectAndProgramAndTheRowShowsTheEnginesName)
{
    // Each case holds a menu id, the three messages it must send, and the name and colour the row
    // shows once the engine has taken the change.
    struct Case { const char* what; int part; int id; Bytes msb, lsb, program; const char* name; juce::uint32 colour; };

    const Case cases[] =
    {
        { "drum set on part 1",      0, 5032,               { 0xB0, 0, 120 }, { 0xB0, 32, 0 }, { 0xC0, 32, 0 }, "Jazz Set", drumKitColour },
        { "variation the bank lacks", 0, 1000 + 16 * 5 + 1, { 0xB0, 0, 121 }, { 0xB0, 32, 1 }, { 0xC0, 5, 0 },  "006 Electric Piano 2 (var. 1)", familyColours[0] },
        { "variation with a preset", 2, 1000 + 16 * 4 + 1,  { 0xB2, 0, 121 }, { 0xB2, 32, 1 }, { 0xC2, 4, 0 },  "005 Test Square Var", familyColours[0] },
        { "capital on the drum part", 9, 1000 + 16 * 48,    { 0xB9, 0, 121 }, { 0xB9, 32, 0 }, { 0xC9, 48, 0 }, "049 String Ensemble 1", familyColours[6] },
        { "drum set on a melodic part", 4, 5000 + 56,       { 0xB4, 0, 120 }, { 0xB4, 32, 0 }, { 0xC4, 56, 0 }, "SFX Set", drumKitColour },
    };

    bridge.block();
    refresh();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bridge.sent.clear();
        PartRow::sendInstrumentChoice (c.id, c.part, bridge.sendGroup());

        ASSERT_EQ (bridge.sent.size(), 3u);
        EXPECT_TRUE (sameBytes (bridge.sent[0], c.msb)) << bytesOf (bridge.sent[0]);
        EXPECT_TRUE (sameBytes (bridge.sent[1], c.lsb)) << bytesOf (bridge.sent[1]);
        // A program change is two bytes long, so its expectation's data2 is never compared.
        EXPECT_EQ (bridge.sent[2].getRawDataSize(), 2);
        EXPECT_TRUE (sameBytes (bridge.sent[2], c.program)) << bytesOf (bridge.sent[2]);

        // The row waits for the engine: nothing changes before the next refresh.
        auto& r = row (c.part);
        const auto before = I::instrument (r).getText();
        // Even after the engine has processed the messages, the row keeps its old name until a
        // refresh hands it the new state.
        bridge.block();
        EXPECT_EQ (I::instrument (r).getText(), before);

        refresh();
        EXPECT_EQ (I::instrument (r).getText(), c.name);
        EXPECT_EQ (I::colour (r), c.colour);
        // After an instrument change, no preview note is held.
        EXPECT_EQ (I::preview (r).getHeldNote(), -1);
    }

    // A dismissed menu, or a choice with nowhere to send it, does nothing.
    bridge.sent.clear();
    // Id 0 is a dismissed menu and 999 lies below the melodic range; 1016 would be valid but has
    // no sender. None of these produces a message.
    PartRow::sendInstrumentChoice (0, 0, bridge.sendGroup());
    PartRow::sendInstrumentChoice (999, 0, bridge.sendGroup());
    PartRow::sendInstrumentChoice (1016, 0, {});
    EXPECT_TRUE (bridge.sent.empty());
}

TEST_F (PartRowTest, InstrumentMenuTicksWhatThePartPlays)
{
    const auto tickedIds = [] (const juce::PopupMenu& menu)
    {
        std::set<int> ids;

        // Walks submenus recursively and collects only ticked leaf items.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().isTicked && it.getItem().subMenu == nullptr)
                ids.insert (it.getItem().itemID);

        return ids;
    };

    const auto tickedSubmenus = [] (const juce::PopupMenu& menu)
    {
        std::set<juce::String> names;

        // Walks only the top level, where the ticked items are the submenu headers whose text
        // names the family.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                names.insert (it.getItem().text);

        return names;
    };

    struct Case { const char* what; int msb, lsb, program; bool drum; int tickedId; const char* submenu; };

    // Bank and LSB values with no matching variation fall back to the capital, id 1000 + 16 ×
    // program. The organ case is 1000 + 16 × 16 + 2 = 1258. A drum program with no matching set
    // ticks no leaf, yet still ticks the Drum Kits header.
    const Case cases[] =
    {
        { "capital",                    121, 0,  0, false, 1000,             "Piano" },
        { "variation the table lacks",  121, 3,  0, false, 1000,             "Piano" },
        { "variation",                  121, 1,  0, false, 1001,             "Piano" },
        { "LSB outside bank 121",         0, 1,  0, false, 1000,             "Piano" },
        { "organ variation",            121, 2, 16, false, 1000 + 256 + 2,   "Organ" },
        { "drum set",                   120, 0, 32, true,  5032,             "Drum Kits" },
        { "drum program without a set", 120, 0, 26, true,  -1,               "Drum Kits" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PartState ps;
        ps.bankMsb = c.msb;
        ps.bankLsb = c.lsb;
        ps.program = c.program;
        ps.drum = c.drum;

        const auto menu = PartRow::makeInstrumentMenu (ps, bridge.programName());
        const auto ids = tickedIds (menu);

        // A negative tickedId means the case expects no ticked leaf at all.
        if (c.tickedId < 0)
            EXPECT_TRUE (ids.empty());
        else
            EXPECT_EQ (ids, std::set<int> { c.tickedId });

        EXPECT_EQ (tickedSubmenus (menu), std::set<juce::String> { c.submenu });
    }

    // Capital items carry the number and two spaces, variations nine spaces
    // and the sound bank's name where the variation has a preset of its own.
    std::map<int, juce::String> texts;
    // A default PartState serves here only to get every item's text.
    const auto menu = PartRow::makeInstrumentMenu ({}, bridge.programName());

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr && it.getItem().itemID != 0)
            texts[it.getItem().itemID] = it.getItem().text;

    // One item for each of the 128 capitals, plus one for each GM2 sound and each drum set.
    EXPECT_EQ (texts.size(), 128u + numGm2Sounds + numGm2DrumSets);
    EXPECT_EQ (texts[1000], "001  Acoustic Grand Piano");
    EXPECT_EQ (texts[1001], "         Acoustic Grand Piano (var. 1)");
    EXPECT_EQ (texts[1000 + 16 * 4 + 1], "         Test Square Var");
    EXPECT_EQ (texts[1000 + 16 * 127], "128  Gunshot");
    EXPECT_EQ (texts[5000], "Standard Set");
    EXPECT_EQ (texts[5056], "SFX Set");
}

TEST_F (PartRowTest, KnobsAndLevelBarSendTheirControllersAndRefreshesSendNothing)
{
    auto& r = row (3);
    bridge.block();
    refresh();

    // The field pointer lets one loop check that each control's value arrived in the matching
    // PartState member.
    struct Case { juce::Slider& slider; int value; int controller; int PartState::* field; };

    // Level is CC7, pan CC10, reverb CC91 and chorus CC93, all on part 3, so every message must
    // start with status 0xB3.
    const Case cases[] =
    {
        { I::level (r),  87, 7,  &PartState::level },
        { I::pan (r),    20, 10, &PartState::pan },
        { I::reverb (r), 127, 91, &PartState::reverb },
        { I::chorus (r), 33, 93, &PartState::chorus },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.controller);
        bridge.sent.clear();
        // Synchronous notification runs the slider's callback at once, so the message is already
        // in bridge.sent when the next line looks.
        c.slider.setValue (c.value, juce::sendNotificationSync);

        ASSERT_EQ (bridge.sent.size(), 1u);
        EXPECT_TRUE (sameBytes (bridge.sent[0], { 0xB3, c.controller, c.value })) << bytesOf (bridge.sent[0]);

        bridge.block();
        EXPECT_EQ (bridge.engine().getPartState (3).*c.field, c.value);
    }

    // A MIDI track moves the same controls; the refresh shows them without
    // sending anything back.
    juce::MidiBuffer track;
    // JUCE's controllerEvent takes a 1-based channel, so channel 4 addresses part 3.
    track.addEvent (juce::MidiMessage::controllerEvent (4, 7, 12), 0);
    track.addEvent (juce::MidiMessage::controllerEvent (4, 10, 100), 0);
    track.addEvent (juce::MidiMessage::controllerEvent (4, 91, 5), 0);
    track.addEvent (juce::MidiMessage::controllerEvent (4, 93, 6), 0);
    bridge.h.process (512, track);

    bridge.sent.clear();
    refresh();
    // A refresh that moves the controls must not echo them back as controller messages.
    EXPECT_TRUE (bridge.sent.empty());
    EXPECT_EQ (I::level (r).getValue(), 12.0);
    EXPECT_EQ (I::pan (r).getValue(), 100.0);
    EXPECT_EQ (I::reverb (r).getValue(), 5.0);
    EXPECT_EQ (I::chorus (r).getValue(), 6.0);
    // Pan texts count away from the centre at 64, so 100 − 64 = 36 reads as R36.
    EXPECT_EQ (I::pan (r).getTextFromValue (100.0), "R36");
}

TEST_F (PartRowTest, MuteSoloAndOutputReachTheEnginesAtomicsAndSilencedRowsDim)
{
    auto& first = row (0);
    auto& second = row (1);
    auto& e = bridge.engine();

    // A click toggles the button and tells the engine.
    I::mute (first).setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (e.muted[0].load());
    refresh();
    // Dimming follows the engine's isPartSilenced, which the refresh passes in, rather than the
    // button directly.
    EXPECT_TRUE (I::instrument (first).isDimmed());
    EXPECT_TRUE (I::output (first).isDimmed());
    EXPECT_FALSE (I::instrument (second).isDimmed());

    I::mute (first).setToggleState (false, juce::sendNotificationSync);
    I::solo (second).setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (e.muted[0].load());
    EXPECT_TRUE (e.soloed[1].load());
    refresh();
    // A solo on part 1 silences every other part, the drum part 9 included.
    EXPECT_TRUE (I::instrument (first).isDimmed());     // another part is soloed
    EXPECT_FALSE (I::instrument (second).isDimmed());
    EXPECT_TRUE (I::instrument (row (9)).isDimmed());

    // The engine's flags win over the buttons at every refresh.
    e.soloed[1].exchange (false);
    e.muted[1].exchange (true);
    refresh();
    EXPECT_FALSE (I::solo (second).getToggleState());
    EXPECT_TRUE (I::mute (second).getToggleState());
    EXPECT_FALSE (I::instrument (first).isDimmed());

    // The output menu: four items, the current one ticked; a choice goes to
    // the engine, and the box shows it once the engine reports it.
    auto& output = I::output (first);
    std::vector<std::pair<int, bool>> items;

    const auto outputMenu = output.makeMenu();

    for (juce::PopupMenu::MenuItemIterator it (outputMenu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().isTicked });

    // Item ids are output + 1, so output 0 ticks item 1.
    EXPECT_EQ (items, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, false }, { 3, false }, { 4, false } }));

    // Item 3 stores output 2 in the engine, but the box keeps showing 0 until a refresh reports
    // the new value.
    output.chooseOutput (3);
    EXPECT_EQ (e.partOutput[0].load(), 2);
    EXPECT_EQ (output.getOutput(), 0);
    refresh();
    EXPECT_EQ (output.getOutput(), 2);

    output.chooseOutput (4);
    EXPECT_EQ (e.partOutput[0].load(), 3);
    // Item id 0 leaves the engine's output unchanged.
    output.chooseOutput (0);      // dismissed
    EXPECT_EQ (e.partOutput[0].load(), 3);
}

TEST_F (PartRowTest, ANoteOnReachesTheMeterOnceAndTheMeterDecays)
{
    auto& r = row (0);
    bridge.block();
    refresh();

    struct Case { int velocity; int lit; };

    // Velocity 127 fills the meter and lights 10 segments; 64 gives about 0.504 and 5 segments; 6
    // gives about 0.047, which rounds to 0 segments.
    for (const auto c : { Case { 127, 10 }, Case { 64, 5 }, Case { 6, 0 } })
    {
        SCOPED_TRACE (c.velocity);

        // Let a previous note's meter fall to nothing.
        for (int i = 0; i < 30; ++i)
            refresh();

        // Needs exactly 0, so the decay must reach zero rather than only approach it.
        ASSERT_EQ (I::meter (r), 0.0f);

        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) c.velocity), 0);
        // The note-off lands in the same block and does not cancel the meter reading the note-on
        // left.
        note.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
        bridge.h.process (512, note);

        refresh();
        EXPECT_NEAR (I::meter (r), c.velocity / 127.0f, 1.0e-6f);
        EXPECT_EQ (I::litSegments (r), c.lit);

        // The velocity was taken: the next refresh only decays it.
        refresh();
        // The second refresh takes an activity count of 0 and only multiplies the meter by 0.82.
        EXPECT_NEAR (I::meter (r), c.velocity / 127.0f * 0.82f, 1.0e-6f);
        EXPECT_EQ (I::meter (row (1)), 0.0f);
    }

    // A full meter is gone after 24 refreshes without notes, not before.
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    bridge.h.process (512, note);
    refresh();

    for (int i = 0; i < 23; ++i)
        refresh();

    // 0.82^23 ≈ 0.0104 is still shown, while the next step, 0.82^24 ≈ 0.0085, must read as 0.
    EXPECT_NEAR (I::meter (r), std::pow (0.82f, 23.0f), 1.0e-4f);
    refresh();
    EXPECT_EQ (I::meter (r), 0.0f);
}

TEST_F (PartRowTest, TypedValuesAreAcceptedInEveryDisplayedForm)
{
    auto& r = row (2);
    bridge.block();
    refresh();

    // Level: double-click its number, type, Return.
    struct Case { const char* text; int value; };

    // "L5" gives 0 and "200" clamps to 127. Halves go to the even neighbour, so 64.5 gives 64 and
    // 65.5 gives 66. Blanks are trimmed, "12,4" reads as 12, and "abc" has no digits, so it leaves
    // the level at its last value, 12.
    for (const auto c : { Case { "L5", 0 }, Case { "200", 127 }, Case { "64.5", 64 }, Case { "65.5", 66 },
                          Case { "  90 ", 90 }, Case { "12,4", 12 }, Case { "abc", 12 } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (typeLevel (r, c.text), c.value);
    }

    bridge.block();
    // The last accepted level was 12, because "abc" changed nothing.
    EXPECT_EQ (bridge.engine().getPartState (2).level, 12);

    // Knobs: right-click without moving, type, Return; the knob's own texts
    // win over numbers.

    struct KnobCase { juce::Slider& knob; const char* text; int value; };

    const KnobCase knobCases[] =
    {
        { I::pan (r),    "c",     64 },
        { I::pan (r),    "L10",   54 },
        { I::pan (r),    "R 10",  74 },
        { I::pan (r),    "0",     63 },     // L1 and R1 are equally near; the lower wins
        { I::pan (r),    "xyz",   63 },
        { I::reverb (r), "100",   100 },
        { I::reverb (r), "-5",    0 },
        { I::chorus (r), "127.4", 127 },
    };

    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (typeKnob (r, c.knob, c.text), c.value);
    }

    bridge.block();
    const auto state = bridge.engine().getPartState (2);
    // Pan is still 63 because "xyz" left the value from "0" in place.
    EXPECT_EQ (state.pan, 63);
    EXPECT_EQ (state.reverb, 0);
    EXPECT_EQ (state.chorus, 127);

    // A dragged right-click and a left click open nothing.
    I::knobEntry (r).setVisible (false);
    r.mouseUp (mouseEventOn (I::pan (r), { 12, 12 }, rightButton, true));
    r.mouseUp (mouseEventOn (I::pan (r), { 12, 12 }, leftButton, false));
    // A right-click on the level bar opens nothing, because the knob entry is only for the knobs.
    r.mouseUp (mouseEventOn (I::level (r), { 12, 12 }, rightButton, false));
    EXPECT_FALSE (I::knobEntry (r).isVisible());
}

TEST_F (PartRowTest, TypedNumbersBeyondTheIntRangeClampAndTextsWithoutDigitsChangeNothing)
{
    auto& r = row (4);
    // Four hundred nines overflow a double and read as infinity.
    const auto infinite = juce::String::repeatedString ("9", 400);     // reads as infinity

    // to: +1 the top of the range, -1 its bottom, 0 unchanged.
    struct Case { juce::String text; int to; };
    // Numbers beyond int range still clamp to the control's range, and an L or R prefix sets the
    // sign. Words such as nan or Infinity have no digits, so they leave the value unchanged.
    const Case cases[] {
        { "2147483648", 1 }, { "4294967296", 1 }, { "99999999999999999999", 1 }, { infinite, 1 },
        { "-2147483649", -1 }, { "-4294967296", -1 }, { "-99999999999999999999", -1 }, { "-" + infinite, -1 },
        { "L4294967296", -1 }, { "R4294967296", 1 },
        { "nan", 0 }, { "NaN", 0 }, { "-inf", 0 }, { "Infinity", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 24));
        const auto expected = [&c] (int bottom, int top, int before) { return c.to > 0 ? top : c.to < 0 ? bottom : before; };

        // Each case starts from 50, so "unchanged" can be told apart from either end of the range.
        ASSERT_EQ (typeLevel (r, "50"), 50);
        EXPECT_EQ (typeLevel (r, c.text), expected (0, 127, 50));

        for (auto* knob : { &I::pan (r), &I::reverb (r) })
        {
            knob->setValue (50.0, juce::sendNotificationSync);
            EXPECT_EQ (typeKnob (r, *knob, c.text), expected (0, 127, 50));
        }
    }
}

TEST_F (PartRowTest, RefreshRepaintsOnlyWhatChanged)
{
    auto& r = row (5);
    bridge.block();
    refresh();
    // Records the areas the row asks to repaint, and counts whole-row repaints separately.
    auto& recorder = RepaintRecorder::on (r);

    using Areas = std::set<std::tuple<int, int, int, int>>;
    // A set of tuples, so the order and any repeats of the repaints do not matter.
    const auto areasOf = [] (const std::vector<juce::Rectangle<int>>& list)
    {
        Areas areas;

        for (const auto& a : list)
            areas.insert ({ a.getX(), a.getY(), a.getWidth(), a.getHeight() });

        return areas;
    };
    const auto recorded = [&]
    {
        const auto areas = areasOf (recorder.areas);
        // Every use of recorded() also insists that there was no whole-row repaint, then clears
        // the recorder for the next step.
        EXPECT_EQ (recorder.whole, 0) << "the whole row";
        recorder.clear();
        return areas;
    };

    refresh();
    EXPECT_TRUE (recorder.none()) << "nothing changed, nothing repainted";

    // The level from a MIDI track: the bar and its number.
    bridge.h.process (512, MidiSequence().cc (6, 7, 50));
    refresh();
    EXPECT_EQ (recorded(), areasOf ({ I::level (r).getBounds(), I::levelTextArea (r) }));

    // The output: its box only.
    bridge.engine().partOutput[5].exchange (1);
    refresh();
    EXPECT_EQ (recorded(), areasOf ({ I::output (r).getBounds() }));

    // A new program: the whole row, for its name, swatch and bar colour.
    bridge.h.process (512, MidiSequence().program (6, 40));
    // A program change repaints the whole row, so recorded(), which expects no whole-row repaint,
    // is not used here.
    refresh();
    EXPECT_EQ (recorder.whole, 1);
    recorder.clear();

    // Silenced: the two boxes dim, the mute button shows its state.
    bridge.engine().muted[5].exchange (true);
    refresh();
    EXPECT_EQ (recorded(), areasOf ({ I::mute (r).getBounds(), I::instrument (r).getBounds(), I::output (r).getBounds() }));

    refresh();
    // The same silenced state again repaints nothing, so the mute state is compared with what was
    // last shown and not redrawn on every refresh.
    EXPECT_TRUE (recorder.none());
}
