/*
 * Checks the synth's state model: the default values of PartState, EffectSettings, SystemSettings
 * and SynthState; how a part derives per-key drum defaults from the kit table; the per-key
 * parameter setter; the readInt7 property reader; and the kit table itself. A part's
 * defaultDrumNote is computed from its drum flag and program. resetDrumNotes copies those results
 * into drumNotes, so the flag and program must be set before the reset. isDrumNoteAtDefault
 * compares a stored key with the computed default. Most tests walk a literal table of rows and
 * stream each row's identity into the failure message.
 */
#include "state/DrumNote.h"
#include "state/Gm2DrumKits.h"
#include "state/PartState.h"
#include "state/SynthState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
    // Fields run in DrumNote order (level, pan, coarse, fine, reverb, chorus), the same order as
    // the tables' column headings. These are the values every key holds on a melodic part, and on
    // a drum part before it is reset; the drum defaults below differ in reverb, which comes from
    // the kit, and in chorus, which is 0.
    constexpr DrumNote recordDefaults { 127, 64, 64, 64, 127, 127 };

    // Builds a part shaped like the drum part that makeGm2DefaultParts is checked to produce (drum
    // on, bank MSB 120), then resets its keys so they hold this program's kit defaults rather than
    // the record defaults.
    PartState drumPart (int program)
    {
        PartState part;
        part.drum = true;
        part.bankMsb = 120;
        part.program = program;
        part.resetDrumNotes();
        return part;
    }

    // Prints a DrumNote in table column order, so the values from a failing case can be compared
    // directly with a table row.
    std::string describe (const DrumNote& n)
    {
        return "{" + std::to_string (n.level) + ", " + std::to_string (n.pan) + ", "
             + std::to_string (n.coarse) + ", " + std::to_string (n.fine) + ", "
             + std::to_string (n.reverb) + ", " + std::to_string (n.chorus) + "}";
    }
}

//==============================================================================
TEST (PartStateTest, DefaultConstructedPartIsAMelodicGm2Part)
{
    const PartState part;

    // actual is an int so that bool members such as drum, eqOn and mono compare against 0 by
    // conversion; name labels the failure.
    struct Field { const char* name; int actual, expected; };
    const Field fields[] =
    {
        { "bankMsb",        part.bankMsb,        121 },
        { "bankLsb",        part.bankLsb,          0 },
        { "program",        part.program,          0 },
        { "drum",           part.drum,             0 },
        { "level",          part.level,          100 },
        { "pan",            part.pan,             64 },
        { "reverb",         part.reverb,          40 },
        { "chorus",         part.chorus,           0 },
        { "eqOn",           part.eqOn,             0 },
        { "coarse",         part.coarse,          64 },
        { "fine",           part.fine,            64 },
        { "bendRange",      part.bendRange,        2 },
        { "modDepth",       part.modDepth,        37 },
        { "mono",           part.mono,             0 },
        { "portamento",     part.portamento,       0 },
        { "portamentoTime", part.portamentoTime,  20 },
    };

    for (const auto& f : fields)
        EXPECT_EQ (f.actual, f.expected) << f.name;

    // Slot i is reported as controller 71 + i; for example slot 3 is CC 74, which the address
    // check below ties to cutoff.
    for (int i = 0; i < PartState::numSoundControllers; ++i)
        EXPECT_EQ (part.soundControllers()[i], 64) << "CC" << 71 + i;

    for (int i = 0; i < PartState::numEqBands; ++i)
        EXPECT_EQ (part.eqGains()[i], 64) << "band " << i;

    // The arrays walk the named fields in controller order.
    EXPECT_EQ (&part.soundControllers()[0], &part.resonance);
    // All slots hold 64, so only address equality shows which named member each index reaches, and
    // that writing through the array changes that member.
    EXPECT_EQ (&part.soundControllers()[3], &part.cutoff);
    EXPECT_EQ (&part.soundControllers()[7], &part.vibratoDelay);
    EXPECT_EQ (&part.eqGains()[1], &part.eqMid);
    EXPECT_EQ (&part.eqGains()[2], &part.eqTreble);

    // A default part is melodic, so every key must equal the record defaults and also pass the
    // default check.
    for (int note = 0; note < PartState::numDrumNotes; ++note)
    {
        EXPECT_EQ (part.drumNotes[(size_t) note], recordDefaults) << "note " << note;
        EXPECT_TRUE (part.isDrumNoteAtDefault (note)) << "note " << note;
    }
}

TEST (PartStateTest, EffectAndSystemDefaultsAreTheGm2Defaults)
{
    const EffectSettings fx;
    EXPECT_TRUE (fx.reverbOn);
    EXPECT_EQ (fx.reverbType, 4);
    EXPECT_EQ (fx.reverbTime, 64);
    EXPECT_TRUE (fx.chorusOn);
    EXPECT_EQ (fx.chorusType, 2);
    EXPECT_EQ (fx.chorusRate, 3);
    EXPECT_EQ (fx.chorusDepth, 19);
    EXPECT_EQ (fx.chorusFeedback, 8);
    EXPECT_EQ (fx.chorusToReverb, 0);

    const SystemSettings system;
    EXPECT_EQ (system.masterVolume, 127);
    EXPECT_EQ (system.masterTune, 4400);
    EXPECT_EQ (system.keyShift, 0);
}

//==============================================================================
TEST (DrumNoteDefaultTest, MelodicPartKeepsRecordDefaultsWhateverTheProgram)
{
    // The list mixes programs that have a kit (0, 25, 48, 56) with programs that have none (1,
    // 127), showing that the kit table plays no part while drum is false.
    for (int program : { 0, 1, 25, 48, 56, 127 })
    {
        PartState part;
        part.program = program;
        part.bankMsb = 120;     // drum and bankMsb are independent: only drum counts

        for (int note = 0; note < PartState::numDrumNotes; ++note)
            ASSERT_EQ (part.defaultDrumNote (note), recordDefaults) << "program " << program << " note " << note;
    }
}

TEST (DrumNoteDefaultTest, DrumPartTakesSendsFromItsKit)
{
    // Only reverb follows the kit cell: level stays 127 and chorus 0 on every drum key whatever
    // the cell holds. Keys 20 and 109 sit just outside the kit's range and 21 and 108 just inside;
    // outside the range reverb is 127. Program 1 has no kit, so key 36 takes the Standard Set's
    // reverb of 20.
    struct Case { int program, note; DrumNote expected; };
    const Case cases[] =
    {
        //  prog note    level pan coarse fine reverb chorus
        {   0,  36,   { 127, 64, 64, 64,  20, 0 } },    // kick: level 127 even though
        {   0,  42,   { 127, 64, 64, 64,  32, 0 } },    // the kit's own level is 95
        {   0,  32,   { 127, 64, 64, 64,   0, 0 } },
        {   0,  20,   { 127, 64, 64, 64, 127, 0 } },    // below the kit
        {   0, 109,   { 127, 64, 64, 64, 127, 0 } },    // above the kit
        {   0,   0,   { 127, 64, 64, 64, 127, 0 } },
        {   0, 127,   { 127, 64, 64, 64, 127, 0 } },
        {   0,  21,   { 127, 64, 64, 64, 127, 0 } },
        {   0, 108,   { 127, 64, 64, 64, 127, 0 } },
        {   0,  41,   { 127, 64, 64, 64, 127, 0 } },
        {  56,  41,   { 127, 64, 64, 64,  64, 0 } },    // SFX Set
        {  56,  20,   { 127, 64, 64, 64, 127, 0 } },
        {  48,  88,   { 127, 64, 64, 64,  80, 0 } },    // Orchestra Set
        {  48,  35,   { 127, 64, 64, 64, 127, 0 } },
        {  24,  36,   { 127, 64, 64, 64,  20, 0 } },    // Electronic Set
        {   1,  36,   { 127, 64, 64, 64,  20, 0 } },    // no kit: Standard Set
        { 127,  42,   { 127, 64, 64, 64,  32, 0 } },
    };

    for (const auto& c : cases)
    {
        PartState part;
        part.drum = true;
        part.program = c.program;
        // Each case uses a fresh part that was never reset, so the result comes from
        // defaultDrumNote's own computation and not from the stored drumNotes.
        const auto actual = part.defaultDrumNote (c.note);
        EXPECT_EQ (actual, c.expected) << "program " << c.program << " note " << c.note
                                       << ": " << describe (actual);
    }
}

TEST (DrumNoteDefaultTest, ProgramsWithoutAKitFallBackToTheStandardSet)
{
    // Used only for its computed defaults, so this test does not depend on resetDrumNotes.
    const auto standard = drumPart (0);

    for (int program : { 1, 7, 26, 57, 127 })
    {
        PartState part;
        part.drum = true;
        part.program = program;

        for (int note = 0; note < PartState::numDrumNotes; ++note)
            ASSERT_EQ (part.defaultDrumNote (note), standard.defaultDrumNote (note)) << "program " << program << " note " << note;
    }
}

TEST (DrumNoteDefaultTest, ResetFollowsAProgramChange)
{
    auto part = drumPart (0);
    // Under the Standard Set key 88 has reverb 127, so the 80 expected after the change can only
    // come from the Orchestra kit.
    ASSERT_EQ (part.drumNotes[88].reverb, 127);

    // These edits must be discarded by the reset: it rewrites every key rather than only the ones
    // that differ.
    part.drumNotes[36].coarse = 70;
    part.drumNotes[88].level = 10;
    part.program = 48;
    part.resetDrumNotes();

    EXPECT_EQ (part.drumNotes[88], (DrumNote { 127, 64, 64, 64, 80, 0 }));
    // Key 36 changes from the Standard Set's reverb of 20 to 127, so the reset also replaces keys
    // the user never touched.
    EXPECT_EQ (part.drumNotes[36], (DrumNote { 127, 64, 64, 64, 127, 0 }));

    for (int note = 0; note < PartState::numDrumNotes; ++note)
        EXPECT_TRUE (part.isDrumNoteAtDefault (note)) << "note " << note;

    // Back to melodic: the keys return to the record defaults.
    part.drum = false;
    // With drum off, the reset brings chorus back to 127 on every key.
    part.resetDrumNotes();

    for (int note = 0; note < PartState::numDrumNotes; ++note)
        ASSERT_EQ (part.drumNotes[(size_t) note], recordDefaults) << "note " << note;
}

TEST (DrumNoteDefaultTest, DrumPartWithoutResetIsNotAtDefault)
{
    // A part read as drum keeps the record defaults (chorus 127) until reset.
    PartState part;
    part.drum = true;

    // The default for a drum key has chorus 0, while the key that was never reset still holds 127.
    EXPECT_FALSE (part.isDrumNoteAtDefault (36));
    EXPECT_FALSE (part.isDrumNoteAtDefault (0));     // outside the kit: chorus 0 too
}

TEST (DrumNoteDefaultTest, AnySingleChangedFieldLeavesTheDefault)
{
    // A pointer to member lets one loop change each DrumNote field in turn.
    struct Case { const char* name; int DrumNote::* field; };
    const Case cases[] =
    {
        { "level",  &DrumNote::level  },
        { "pan",    &DrumNote::pan    },
        { "coarse", &DrumNote::coarse },
        { "fine",   &DrumNote::fine   },
        { "reverb", &DrumNote::reverb },
        { "chorus", &DrumNote::chorus },
    };

    for (const bool drum : { false, true })
    {
        for (const auto& c : cases)
        {
            auto part = drum ? drumPart (0) : PartState {};
            const int note = 36;
            ASSERT_TRUE (part.isDrumNoteAtDefault (note));

            auto& value = part.drumNotes[note].*c.field;
            // Moves the value off its default by one: 64 becomes 65, and any other value drops by
            // one (level 127 becomes 126, and on the drum part reverb 20 becomes 19 and chorus 0
            // becomes -1). The result always differs from the start value.
            value = value == 64 ? 65 : value - 1;

            EXPECT_FALSE (part.isDrumNoteAtDefault (note)) << c.name << (drum ? " on drum part" : " on melodic part");
            // The neighbouring key is untouched, so it must still count as default: the check is
            // per key.
            EXPECT_TRUE (part.isDrumNoteAtDefault (note + 1)) << c.name;
        }
    }
}

//==============================================================================
TEST (DrumNoteParamTest, StoresOneFieldClampedToItsRange)
{
    // The start values differ from one another and from the record defaults, so any field the
    // setter writes by mistake shows up.
    constexpr DrumNote start { 100, 50, 70, 60, 90, 80 };

    struct Case { int msb, value; DrumNote expected; };
    // As the rows trace: selector 24 writes coarse, clamped to 16..112 (127 becomes 112); 25
    // writes fine, clamped to 14..114; 26 writes level, 0..127; 28 writes pan, 1..127 (0 becomes
    // 1); 29 writes reverb and 30 writes chorus, both 0..127. Selectors 27, 23, 31, 0 and 88 leave
    // the note unchanged.
    const Case cases[] =
    {
        // msb value    level pan coarse fine reverb chorus
        { 24,  127,  { 100,  50, 112,  60,  90,  80 } },
        { 24,    0,  { 100,  50,  16,  60,  90,  80 } },
        { 24,   40,  { 100,  50,  40,  60,  90,  80 } },
        { 25,    0,  { 100,  50,  70,  14,  90,  80 } },
        { 25,  127,  { 100,  50,  70, 114,  90,  80 } },
        { 25,   14,  { 100,  50,  70,  14,  90,  80 } },
        { 26,   -1,  {   0,  50,  70,  60,  90,  80 } },
        { 26,  128,  { 127,  50,  70,  60,  90,  80 } },
        { 26,    5,  {   5,  50,  70,  60,  90,  80 } },
        { 27,   33,  start },
        { 28,    0,  { 100,   1,  70,  60,  90,  80 } },
        { 28,  127,  { 100, 127,  70,  60,  90,  80 } },
        { 28,  200,  { 100, 127,  70,  60,  90,  80 } },
        { 29,  -10,  { 100,  50,  70,  60,   0,  80 } },
        { 29,  300,  { 100,  50,  70,  60, 127,  80 } },
        { 29,   64,  { 100,  50,  70,  60,  64,  80 } },
        { 30,    0,  { 100,  50,  70,  60,  90,   0 } },
        { 30,  128,  { 100,  50,  70,  60,  90, 127 } },
        { 30,   33,  { 100,  50,  70,  60,  90,  33 } },
        { 23,   10,  start },
        { 31,   10,  start },
        {  0,   10,  start },
        { 88,   10,  start },
    };

    for (const auto& c : cases)
    {
        auto note = start;
        // The setter changes the note in place and writes at most one field.
        setDrumNoteParam (note, c.msb, c.value);
        EXPECT_EQ (note, c.expected) << "MSB " << c.msb << " value " << c.value << ": " << describe (note);
    }
}

//==============================================================================
TEST (SynthStateTest, DefaultStateHasSixteenMelodicParts)
{
    const SynthState state;

    for (int i = 0; i < SynthState::numParts; ++i)
    {
        // Compares whole parts, so every PartState member takes part through its equality
        // operator; the message counts parts from 1.
        EXPECT_EQ (state.parts[(size_t) i], PartState {}) << "part " << i + 1;
        EXPECT_FALSE (state.mute[(size_t) i]);
        EXPECT_FALSE (state.solo[(size_t) i]);
        EXPECT_EQ (state.output[(size_t) i], 0);
    }

    EXPECT_EQ (state.uiScale, 1.0);
    EXPECT_TRUE (state.soundFont.isEmpty());
    EXPECT_EQ (state.displayColour, 0);
}

TEST (SynthStateTest, Gm2DefaultSetMakesPartTenTheStandardDrumSet)
{
    // Index 9 is reported as part 10 in the 1-based messages.
    const auto parts = makeGm2DefaultParts();
    const auto* standard = findGm2DrumKit (0);
    ASSERT_NE (standard, nullptr);

    for (int i = 0; i < SynthState::numParts; ++i)
    {
        if (i == 9)
            continue;

        EXPECT_EQ (parts[(size_t) i], PartState {}) << "part " << i + 1;
    }

    const auto& drums = parts[9];
    EXPECT_TRUE (drums.drum);
    EXPECT_EQ (drums.bankMsb, 120);
    EXPECT_EQ (drums.bankLsb, 0);
    EXPECT_EQ (drums.program, 0);

    // Covers only the kit's key range; key 20, outside it, is checked separately below.
    for (int note = Gm2DrumKit::firstNote; note <= Gm2DrumKit::lastNote; ++note)
    {
        const auto& key = drums.drumNotes[(size_t) note];
        // Reverb must equal the kit's own cell, taken through the same cellFor lookup that the kit
        // tests check.
        EXPECT_EQ (key.reverb, standard->cellFor (note).reverb) << "note " << note;
        EXPECT_EQ (key.chorus, 0) << "note " << note;
        EXPECT_EQ (key.level, 127) << "note " << note;
        EXPECT_EQ (key.pan, 64) << "note " << note;
    }

    // A literal value, so the test still fails if a wrong table and a wrong lookup happen to
    // agree.
    EXPECT_EQ (drums.drumNotes[36].reverb, 20);
    EXPECT_EQ (drums.drumNotes[20], (DrumNote { 127, 64, 64, 64, 127, 0 }));
}

TEST (SynthStateTest, MoveLeavesTheSourcePathEmpty)
{
    SynthState state;
    state.soundFont = "/banks/piano.sf2";
    state.parts[3].program = 12;

    // Copying must leave the source path intact; only the move below empties it.
    const SynthState copy = state;
    EXPECT_EQ (copy.soundFont, "/banks/piano.sf2");
    EXPECT_EQ (state.soundFont, "/banks/piano.sf2");

    const SynthState moved = std::move (state);
    // The moved-to state must equal the earlier copy in every member, parts included.
    EXPECT_EQ (moved, copy);
    // The test requires the moved-from state's path to be empty.
    EXPECT_TRUE (state.soundFont.isEmpty());    // NOLINT(bugprone-use-after-move)
}

//==============================================================================
TEST (SynthStateReadInt7Test, ReadsAttributeTextLikeAtoiAndClamps)
{
    // With no text the tree has no level attribute, and the current value is returned clamped to
    // 0..127 (200 gives 127, -3 gives 0). Text is read like atoi: leading spaces and one plus sign
    // are accepted and reading stops at the first non-digit ("12abc" and "12.9" give 12). No
    // digits at all gives 0 ("abc", "", "+-7"). The result is then clamped, so "300" and the
    // twenty-digit string give 127.
    struct Case { std::optional<const char*> text; int current, expected; };
    const Case cases[] =
    {
        { "300",     5, 127 },
        { "-5",      5,   0 },
        { "abc",     5,   0 },
        { "12abc",   5,  12 },
        { "64",      5,  64 },
        { "  42",    5,  42 },
        { "+7",      5,   7 },
        { "+-7",     5,   0 },
        { "",        5,   0 },
        { "127",     5, 127 },
        { "12.9",    5,  12 },
        { "99999999999999999999", 5, 127 },
        { std::nullopt,  50,  50 },     // absent: the current value
        { std::nullopt, 200, 127 },
        { std::nullopt,  -3,   0 },
    };

    for (const auto& c : cases)
    {
        const auto xml = c.text ? "<PART level=\"" + juce::String (*c.text) + "\"/>" : juce::String ("<PART/>");
        const auto tree = juce::ValueTree::fromXml (xml);
        // Asserting validity stops a case whose XML failed to parse before readInt7 could quietly
        // return the current value.
        ASSERT_TRUE (tree.isValid());

        EXPECT_EQ (readInt7 (tree, "level", c.current), c.expected) << xml << " current " << c.current;
    }
}

TEST (SynthStateReadInt7Test, ClampsNumericProperties)
{
    juce::ValueTree tree ("PART");
    tree.setProperty ("high", 300, nullptr);
    tree.setProperty ("low", -5, nullptr);
    // These properties are stored as numbers rather than text; the real 12.7 reads as 12, so the
    // value is truncated, not rounded.
    tree.setProperty ("real", 12.7, nullptr);

    EXPECT_EQ (readInt7 (tree, "high", 5), 127);
    EXPECT_EQ (readInt7 (tree, "low", 5), 0);
    EXPECT_EQ (readInt7 (tree, "real", 5), 12);
    // An invalid tree has no properties, so the current value 9 comes back.
    EXPECT_EQ (readInt7 (juce::ValueTree(), "high", 9), 9);
}

//==============================================================================
TEST (Gm2DrumKitsTest, RowsStandInProgramOrderAndLookupFindsThem)
{
    const int programs[] = { 0, 8, 16, 24, 25, 32, 40, 48, 56 };

    for (int i = 0; i < numGm2DrumKits; ++i)
    {
        EXPECT_EQ (gm2DrumKits[(size_t) i].program, programs[i]);
        // The lookup returns the address of the row itself, checked here against the table entry.
        EXPECT_EQ (findGm2DrumKit (programs[i]), &gm2DrumKits[(size_t) i]);

        // Every cell of every kit carries chorus 0, which matches the drum defaults' chorus of 0.
        for (const auto& cell : gm2DrumKits[(size_t) i].cells)
            ASSERT_EQ (cell.chorus, 0) << "program " << programs[i];
    }

    // Programs missing from the table, including the out-of-range -1 and 128, all give nullptr.
    for (int program : { -1, 1, 7, 9, 26, 33, 57, 127, 128 })
        EXPECT_EQ (findGm2DrumKit (program), nullptr) << program;
}

TEST (Gm2DrumKitsTest, CellsMatchTheDrumSetCharts)
{
    struct Case { int program, note, level, pan, reverb; };
    const Case cases[] =
    {
        // prog note  level pan reverb
        {  0,  21,   127,  64, 127 },   // Standard Set
        {  0,  26,   127,  64, 127 },
        {  0,  27,   127,  49, 127 },
        {  0,  30,   127,  54,  64 },
        {  0,  32,   127,  54,   0 },
        {  0,  35,   127,  64,  20 },
        {  0,  37,   120,  64, 127 },
        {  0,  46,    96,  84,  32 },
        {  0,  53,   127,  44, 127 },
        {  0,  61,   127,  99,  96 },
        {  0,  68,   127,  29, 100 },
        {  0,  82,   125,  94,  64 },
        {  0,  84,   127, 104, 127 },
        {  0,  85,   120,  34,  96 },
        {  0,  87,   120,  44,  96 },
        {  0,  88,   127,  64, 127 },
        {  0, 108,   127,  64, 127 },
        {  8,  45,   120,  58, 127 },   // Room Set
        {  8,  46,    96,  84,  32 },
        { 16,  43,   117,  46, 127 },   // Power Set
        { 16,  44,    95,  84,  32 },
        { 24,  36,    95,  64,  20 },   // Electronic Set
        { 24,  35,   127,  64,  20 },
        { 24,  50,   127,  94, 127 },
        { 25,  61,   127,  99,  96 },   // Analog Set
        { 25,  62,   120,  39,  96 },
        { 25,  63,   120,  44,  96 },
        { 25,  64,   120,  49,  96 },
        { 25,  65,   127,  84, 127 },
        { 25,  49,   110,  84, 127 },
        { 32,  36,   127,  64,  20 },   // Jazz Set
        { 40,  56,   127,  84, 127 },   // Brush Set
        { 40,  57,   127,  44, 127 },
        { 48,  26,   127,  64, 127 },   // Orchestra Set
        { 48,  27,    95,  84,  32 },
        { 48,  29,    96,  84,  32 },
        { 48,  31,   127,  64,  64 },
        { 48,  40,   127,  44, 127 },
        { 48,  41,   122,  34, 127 },
        { 48,  47,   122,  34, 127 },
        { 48,  53,   122,  34, 127 },
        { 48,  54,   127,  74,  64 },
        { 48,  59,   110,  34, 127 },
        { 48,  88,   127,  64,  80 },
        { 48,  89,   127,  64, 127 },
        { 56,  21,   127,  64, 127 },   // SFX Set
        { 56,  38,   127,  64, 127 },
        { 56,  39,   127,  49, 127 },
        { 56,  44,   127,  54,   0 },
        { 56,  47,    90,  64, 127 },
        { 56,  51,   127,  64, 127 },
        { 56,  52,   127,  64,  80 },
        { 56,  55,   127,  64,  80 },
        { 56,  58,   127,  64,  32 },
        { 56,  61,   127,  64,  48 },
        { 56,  62,   127,  64,  32 },
        { 56,  66,   127,  64,  96 },
        { 56,  82,   127,  64,  48 },
        { 56,  83,   127,  64, 127 },
        { 56, 108,   127,  64, 127 },
    };

    for (const auto& c : cases)
    {
        const auto* kit = findGm2DrumKit (c.program);
        // ASSERT ends the case before the null kit would be dereferenced.
        ASSERT_NE (kit, nullptr) << c.program;
        // The cell aggregate runs level, pan, reverb, chorus, with chorus always 0.
        EXPECT_EQ (kit->cellFor (c.note), (Gm2DrumKitCell { c.level, c.pan, c.reverb, 0 }))
            << "program " << c.program << " note " << c.note;
    }
}

TEST (Gm2DrumKitsTest, EachSetDiffersFromStandardInExactlyItsListedKeys)
{
    // Counted from the charts' lists of changes: a change typed with the wrong
    // extent or onto a wrong key alters the count.
    struct Case { int program, changedKeys; };
    const Case cases[] =
    {
        {  8,  2 },
        { 16,  4 },
        { 24,  5 },
        { 25, 14 },
        { 32,  0 },
        { 40,  8 },
        { 48, 24 },
    };

    // Both lookups are dereferenced unchecked; every program here is one the row test finds.
    const auto& standard = *findGm2DrumKit (0);

    for (const auto& c : cases)
    {
        const auto& kit = *findGm2DrumKit (c.program);
        int changed = 0;

        // Compares the cells at the same index in each kit with the Standard Set's cells, counting
        // the ones that differ in any field.
        for (size_t i = 0; i < kit.cells.size(); ++i)
            changed += kit.cells[i] == standard.cells[i] ? 0 : 1;

        EXPECT_EQ (changed, c.changedKeys) << "program " << c.program;
    }
}
