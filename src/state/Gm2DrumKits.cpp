/*
 * Builds, at compile time, the per-key level, pan and reverb defaults of the nine GM2 drum sets,
 * and finds a set by its program number. The Standard and SFX sets are written as full tables of
 * key runs. Each other set is the built Standard Set with a short list of runs written over it.
 * withKeys does all the building: it takes a base kit by value, sets its program and writes one
 * cell for each key of each run, with chorus 0. The static_asserts check the shape of every table
 * and sample cells, so a typing slip fails the build rather than producing a wrong default.
 */
#include "Gm2DrumKits.h"

#include <span>

namespace
{
    //==============================================================================
    // A run of keys that share one cell. The chorus send is 0 on every key of
    // every GM2 drum set, so it has no column.
    struct KeyRange
    {
        // First and last key of the run, both inclusive; a single key has equal bounds, as in {
        // 31, 31, ... }.
        int firstNote;
        int lastNote;
        int level;
        int pan;
        // Default reverb send of every key in the run; withKeys fills in the chorus send as 0.
        int reverb;
    };

    // Standard Set, every key.
    constexpr KeyRange standardSetKeys[] =
    {
        //  keys    level  pan  reverb
        {  21,  26,   127,  64,  127 },
        {  27,  28,   127,  49,  127 },
        {  29,  30,   127,  54,   64 },
        {  31,  31,   127,  64,   64 },
        {  32,  32,   127,  54,    0 },
        {  33,  34,   127,  64,   64 },
        {  35,  36,   127,  64,   20 },
        {  37,  37,   120,  64,  127 },
        {  38,  38,   127,  64,  127 },
        {  39,  39,   127,  54,  127 },
        {  40,  40,   127,  64,  127 },
        {  41,  41,   127,  34,  127 },
        {  42,  42,    95,  84,   32 },
        {  43,  43,   127,  46,  127 },
        {  44,  44,    95,  84,   32 },
        {  45,  45,   127,  58,  127 },
        {  46,  46,    96,  84,   32 },
        {  47,  47,   127,  70,  127 },
        {  48,  48,   117,  82,  127 },
        {  49,  49,   127,  84,  127 },
        {  50,  50,   117,  94,  127 },
        {  51,  53,   127,  44,  127 },
        {  54,  54,   127,  74,   64 },
        {  55,  55,   127,  54,  127 },
        {  56,  56,   127,  84,   64 },
        {  57,  57,   127,  44,  127 },
        {  58,  58,   127,  29,  127 },
        {  59,  59,   127,  44,  127 },
        {  60,  61,   127,  99,   96 },
        {  62,  63,   127,  39,   96 },
        {  64,  64,   127,  44,   96 },
        {  65,  66,   127,  84,  127 },
        {  67,  68,   127,  29,  100 },
        {  69,  69,   127,  29,   64 },
        {  70,  70,   127,  24,   64 },
        {  71,  72,   127,  99,  127 },
        {  73,  74,   127,  99,   64 },
        {  75,  75,   127,  84,   96 },
        {  76,  77,   127,  99,   96 },
        {  78,  79,   127,  44,  127 },
        {  80,  80,   127,  24,   96 },
        {  81,  81,   127,  24,  127 },
        {  82,  82,   125,  94,   64 },
        {  83,  83,   127,  99,  127 },
        {  84,  84,   127, 104,  127 },
        {  85,  85,   120,  34,   96 },
        {  86,  87,   120,  44,   96 },
        {  88, 108,   127,  64,  127 },
    };

    // The sets below are the Standard Set with these keys replaced.
    constexpr KeyRange roomSetChanges[] =
    {
        //  keys    level  pan  reverb
        {  45,  45,   120,  58,  127 },
        {  47,  47,   120,  70,  127 },
    };

    // Keys 41, 43, 45 and 47 drop from level 127 to 117 and keep the Standard Set's pan and reverb
    // (34, 46, 58 and 70; reverb 127).
    constexpr KeyRange powerSetChanges[] =
    {
        //  keys    level  pan  reverb
        {  41,  41,   117,  34,  127 },
        {  43,  43,   117,  46,  127 },
        {  45,  45,   117,  58,  127 },
        {  47,  47,   117,  70,  127 },
    };

    // Each row restates all three values even where only one differs, because withKeys writes the
    // whole cell: for key 36 only the level changes (127 to 95), while pan 64 and reverb 20 are
    // copied from the Standard run 35..36.
    constexpr KeyRange electronicSetChanges[] =
    {
        //  keys    level  pan  reverb
        {  36,  36,    95,  64,   20 },
        {  38,  38,   102,  64,  127 },
        {  40,  40,   107,  64,  127 },
        {  48,  48,   127,  82,  127 },
        {  50,  50,   127,  94,  127 },
    };

    // Keys 62 and 63 share one Standard run (pan 39) but need separate rows here because key 63's
    // pan becomes 44; a run may only group keys whose three values are all equal.
    constexpr KeyRange analogSetChanges[] =
    {
        //  keys    level  pan  reverb
        {  37,  37,   127,  64,  127 },
        {  41,  41,   122,  34,  127 },
        {  42,  42,   120,  84,   32 },
        {  43,  43,   122,  46,  127 },
        {  44,  44,   120,  84,   32 },
        {  45,  45,   122,  58,  127 },
        {  46,  46,   120,  84,   32 },
        {  47,  47,   122,  70,  127 },
        {  48,  48,   122,  82,  127 },
        {  49,  49,   110,  84,  127 },
        {  50,  50,   122,  94,  127 },
        {  62,  62,   120,  39,   96 },
        {  63,  63,   120,  44,   96 },
        {  64,  64,   120,  49,   96 },
    };

    // The Jazz Set's key defaults are those of the Standard Set.
    constexpr std::span<const KeyRange> jazzSetChanges {};

    // Key 56 keeps level 127 and pan 84, and only its reverb rises from the Standard Set's 64 to
    // 127.
    constexpr KeyRange brushSetChanges[] =
    {
        //  keys    level  pan  reverb
        {  39,  39,   120,  64,  127 },
        {  40,  40,   107,  64,  127 },
        {  41,  41,   122,  34,  127 },
        {  43,  43,   122,  46,  127 },
        {  45,  45,   122,  58,  127 },
        {  46,  46,    95,  84,   32 },
        {  47,  47,   122,  70,  127 },
        {  56,  56,   127,  84,  127 },
    };

    // The run 41..53 gives thirteen keys one cell and so replaces several Standard runs at once,
    // including the run 51..53. runsInOrder only requires the runs to ascend without overlap, not
    // to match the Standard Set's boundaries.
    constexpr KeyRange orchestraSetChanges[] =
    {
        //  keys    level  pan  reverb
        {  27,  28,    95,  84,   32 },
        {  29,  29,    96,  84,   32 },
        {  30,  30,   127,  44,  127 },
        {  35,  36,   120,  24,  127 },
        {  38,  38,   127,  44,  127 },
        {  39,  39,   120,  34,  127 },
        {  40,  40,   127,  44,  127 },
        {  41,  53,   122,  34,  127 },
        {  59,  59,   110,  34,  127 },
        {  88,  88,   127,  64,   80 },
    };

    // SFX Set, every key: it shares too little with the Standard Set to be
    // written as changes.
    constexpr KeyRange sfxSetKeys[] =
    {
        //  keys    level  pan  reverb
        {  21,  38,   127,  64,  127 },
        {  39,  40,   127,  49,  127 },
        {  41,  42,   127,  54,   64 },
        {  43,  43,   127,  64,   64 },
        {  44,  44,   127,  54,    0 },
        {  45,  46,   127,  64,   64 },
        {  47,  47,    90,  64,  127 },
        {  48,  51,   127,  64,  127 },
        {  52,  52,   127,  64,   80 },
        {  53,  53,   127,  64,  127 },
        {  54,  54,   127,  64,   64 },
        {  55,  55,   127,  64,   80 },
        {  56,  57,   127,  64,  127 },
        {  58,  58,   127,  64,   32 },
        {  59,  60,   127,  64,  127 },
        {  61,  61,   127,  64,   48 },
        {  62,  62,   127,  64,   32 },
        {  63,  64,   127,  64,   64 },
        {  65,  65,   127,  64,  127 },
        {  66,  66,   127,  64,   96 },
        {  67,  67,   127,  64,   64 },
        {  68,  68,   127,  64,   48 },
        {  69,  70,   127,  64,   64 },
        {  71,  72,   127,  64,  127 },
        {  73,  73,   127,  64,   48 },
        {  74,  74,   127,  64,   80 },
        {  75,  75,   127,  64,  127 },
        {  76,  76,   127,  64,   48 },
        {  77,  77,   127,  64,   96 },
        {  78,  78,   127,  64,  127 },
        {  79,  79,   127,  64,   32 },
        {  80,  80,   127,  64,  127 },
        {  81,  81,   127,  64,   96 },
        {  82,  82,   127,  64,   48 },
        {  83, 108,   127,  64,  127 },
    };

    //==============================================================================
    // A slip in a hand-typed range shows up as a gap, an overlap or a run out of
    // order; these checks turn each into a compile error.
    constexpr bool runsInOrder (std::span<const KeyRange> ranges)
    {
        // Starting one below firstNote makes the first test in the loop reject any run that begins
        // below key 21.
        int previousLast = Gm2DrumKit::firstNote - 1;

        for (const auto& r : ranges)
        {
            // Rejects, in turn, a run that starts at or before the end of the previous one (an
            // overlap or a run out of order), a run whose bounds are reversed, and a run past key
            // 108. Gaps between runs pass, since a change list names only some keys.
            if (r.firstNote <= previousLast || r.lastNote < r.firstNote || r.lastNote > Gm2DrumKit::lastNote)
                return false;

            previousLast = r.lastNote;
        }

        return true;
    }

    constexpr bool coversEveryKey (std::span<const KeyRange> ranges)
    {
        int nextNote = Gm2DrumKit::firstNote;

        for (const auto& r : ranges)
        {
            // Each run must start exactly where the previous one stopped, beginning at 21, so a
            // gap or an overlap fails here.
            if (r.firstNote != nextNote || r.lastNote < r.firstNote)
                return false;

            nextNote = r.lastNote + 1;
        }

        // The last run must end exactly at 108: for example, a table that stops at 107 leaves
        // nextNote at 108 and fails.
        return nextNote == Gm2DrumKit::lastNote + 1;
    }

    // Full tables must cover every key, because their kits are built on a value-initialised base
    // whose unwritten cells would stay zero.
    static_assert (coversEveryKey (standardSetKeys));
    static_assert (coversEveryKey (sfxSetKeys));
    // Change lists need only ascend without overlap inside 21..108. With these checks, every index
    // that withKeys computes lies in 0..87.
    static_assert (runsInOrder (roomSetChanges));
    static_assert (runsInOrder (powerSetChanges));
    static_assert (runsInOrder (electronicSetChanges));
    static_assert (runsInOrder (analogSetChanges));
    static_assert (runsInOrder (brushSetChanges));
    static_assert (runsInOrder (orchestraSetChanges));

    //==============================================================================
    constexpr Gm2DrumKit withKeys (Gm2DrumKit kit, int program, std::span<const KeyRange> ranges)
    {
        kit.program = program;

        // Runs are written in table order over whatever the base holds, so each listed key
        // replaces its base cell whole and every other key keeps the base's cell.
        for (const auto& r : ranges)
            for (int note = r.firstNote; note <= r.lastNote; ++note)
                kit.cells[static_cast<std::size_t> (note - Gm2DrumKit::firstNote)] = { r.level, r.pan, r.reverb, 0 };

        // Returned by value, so every set is its own copy and no change list alters standardSet.
        return kit;
    }

    // Built from a zeroed kit with program 0; coversEveryKey has already ensured that every cell
    // is written.
    constexpr Gm2DrumKit standardSet = withKeys ({}, 0, standardSetKeys);

    // Each spot check traces one row: key 36 lies in the run 35..36 and gets reverb 20, and key 84
    // is its own run with pan 104.
    static_assert (standardSet.cellFor (21)  == Gm2DrumKitCell { 127, 64, 127, 0 });
    static_assert (standardSet.cellFor (36)  == Gm2DrumKitCell { 127, 64,  20, 0 });
    static_assert (standardSet.cellFor (42)  == Gm2DrumKitCell {  95, 84,  32, 0 });
    static_assert (standardSet.cellFor (84)  == Gm2DrumKitCell { 127, 104, 127, 0 });
    static_assert (standardSet.cellFor (108) == Gm2DrumKitCell { 127, 64, 127, 0 });
}

//==============================================================================
constexpr std::array<Gm2DrumKit, numGm2DrumKits> gm2DrumKits
{
    //        base         program  keys
    withKeys (standardSet,  0,      {}),
    withKeys (standardSet,  8,      roomSetChanges),
    withKeys (standardSet, 16,      powerSetChanges),
    withKeys (standardSet, 24,      electronicSetChanges),
    withKeys (standardSet, 25,      analogSetChanges),
    withKeys (standardSet, 32,      jazzSetChanges),
    withKeys (standardSet, 40,      brushSetChanges),
    withKeys (standardSet, 48,      orchestraSetChanges),
    withKeys ({},          56,      sfxSetKeys),
};

// Key 64 of the Analog Set comes from its change row (120, 49, 96), not from the Standard row
// (127, 44, 96).
static_assert (gm2DrumKits[4].program == 25 && gm2DrumKits[4].cellFor (64) == Gm2DrumKitCell { 120, 49, 96, 0 });
// Key 53 lies in the Orchestra run 41..53, so it loses the level 127 and pan 44 of the Standard
// run 51..53.
static_assert (gm2DrumKits[7].program == 48 && gm2DrumKits[7].cellFor (53) == Gm2DrumKitCell { 122, 34, 127, 0 });
static_assert (gm2DrumKits[7].cellFor (88) == Gm2DrumKitCell { 127, 64, 80, 0 });
// SFX keys come from sfxSetKeys alone: key 41 lies in its run 41..42, which differs from the
// Standard Set's cell for that key.
static_assert (gm2DrumKits[8].program == 56 && gm2DrumKits[8].cellFor (41) == Gm2DrumKitCell { 127, 54, 64, 0 });
static_assert (gm2DrumKits[8].cellFor (61) == Gm2DrumKitCell { 127, 64, 48, 0 });

// Linear search over the nine sets. Their programs are all different, so at most one matches. The
// pointer refers into the static array and so never dangles.
const Gm2DrumKit* findGm2DrumKit (int program) noexcept
{
    for (const auto& kit : gm2DrumKits)
        if (kit.program == program)
            return &kit;

    // For example, program 1 or 57: PartState::defaultDrumNote then falls back to the first set,
    // the Standard Set.
    return nullptr;
}
