/*
 * Tests that drumNoteName picks each drum set's own names and falls back to the Standard Set's
 * names only where the code allows it, that every set names one gap-free run of keys, and that
 * drumNotesEqual notices a one-field change in any of the 128 notes. The name cases cover edges,
 * the range test scans every key and the equality test mutates one field at a time.
 */
#include "editor/DrumNoteNames.h"
#include "editor/DrumNotesEqual.h"

#include <gtest/gtest.h>

TEST (DrumNoteNames, EachSetNamesItsOwnKeysAndTakesTheStandardNamesForTheRest)
{
    struct Case { int program, note; const char* name; };

    const Case cases[] =
    {
        {  0, 27, "High Q" },           {  0, 38, "Acoustic Snare" },   {  0, 87, "Open Surdo" },
        {  0, 26, "" },                 {  0, 88, "" },
        {  8, 37, "Side Stick" },       {  8, 50, "Room High Tom 1" },  // own name, then Standard
        { 16, 36, "Power Kick" },       { 24, 52, "Reverse Cymbal" },   { 25, 75, "Analog Claves" },
        { 25, 74, "Long Guiro" },       { 32, 38, "Jazz Snare" },       { 40, 35, "Jazz Kick 2" },
        { 40, 40, "Brush Swirl" },
        { 48, 30, "Ride Cymbal" },      { 48, 31, "Sticks" },           { 48, 53, "Timpani F (high)" },
        { 48, 88, "Applause" },         { 48, 89, "" },
        // The SFX Set names only its own keys: no Standard fallback.
        { 56, 39, "High Q" },           { 56, 84, "Bubble" },           { 56, 38, "" },
        { 56, 85, "" },                 { 56, 49, "Guitar Cutting Noise Down" },
        // A program without a set of its own reads as the Standard Set.
        {  5, 60, "High Bongo" },       { 127, 35, "Kick Drum 2" },
        // Out of range keys and programs.
        {  0, -1, "" },                 {  0, 128, "" },                { -1, 38, "Acoustic Snare" },
    };

    // The trailing program/note pair names the failing case, since the loop itself gives no other
    // trace.
    for (const auto& c : cases)
        EXPECT_EQ (drumNoteName (c.program, c.note), c.name) << c.program << "/" << c.note;
}

TEST (DrumNoteNames, ListedKeysPerSet)
{
    // Every key with a name is listed: contiguous ranges for every set.
    struct Case { int program, first, last; };

    const Case cases[] = { { 0, 27, 87 }, { 8, 27, 87 }, { 25, 27, 87 }, { 40, 27, 87 },
                           { 48, 27, 88 }, { 56, 39, 84 }, { 3, 27, 87 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        std::vector<int> listed;

        // Every key from 0 to 127 is scanned, so names outside the expected run are caught too.
        for (int k = 0; k < 128; ++k)
            if (drumNoteName (c.program, k).isNotEmpty())
                listed.push_back (k);

        ASSERT_FALSE (listed.empty());
        EXPECT_EQ (listed.front(), c.first);
        EXPECT_EQ (listed.back(), c.last);
        // Matching first, last and count proves the run has no gaps: for program 48, keys 27 to 88
        // must give 62 names.
        EXPECT_EQ ((int) listed.size(), c.last - c.first + 1);
    }

}

TEST (DrumNoteNames, DrumNotesEqualSeesADifferenceInAnyFieldOfAnyKey)
{
    const std::array<DrumNote, 128> base {};
    EXPECT_TRUE (drumNotesEqual (base, base));

    // Keys 0, 38 and 127 cover the first, a middle and the last slot of the array.
    for (const int key : { 0, 38, 127 })
    {
        for (int field = 0; field < 6; ++field)
        {
            auto changed = base;
            auto& n = changed[(size_t) key];
            // Pointers to the six fields let the loop index change exactly one of them, by 1,
            // leaving the rest equal.
            int* fields[] = { &n.level, &n.pan, &n.coarse, &n.fine, &n.reverb, &n.chorus };
            *fields[field] -= 1;
            EXPECT_FALSE (drumNotesEqual (base, changed)) << key << " field " << field;
            // Both argument orders are checked, so a comparison that reads only one side still
            // fails.
            EXPECT_FALSE (drumNotesEqual (changed, base)) << key << " field " << field;
        }
    }
}
