/*
 * Maps a drum kit program and a MIDI note to a display name, or to an empty String when the kit
 * has no name for that note. The SFX program has its own dense table. Programs listed in
 * kitDrumNoteNames first search a short table of notes that differ from the Standard Set, and fall
 * back to the Standard Set for every other note. Any other program reads the Standard Set
 * directly. A dense table is indexed by note minus its first note, so its size and first note
 * together fix its key range.
 */
#include "DrumNoteNames.h"

#include <array>
#include <span>

namespace
{
    /** The Standard Set, keys 27..87 (index: key - 27). */
    constexpr int firstStandardNote = 27;
    // The 61 entries cover keys 27 to 87 (27 + 61 - 1 = 87). Inserting or removing a name shifts
    // every later key, and the array size has to change with it.
    constexpr std::array<const char*, 61> standardDrumNoteNames
    {
        "High Q",                    // 27
        "Slap",                      // 28
        "Scratch Push",              // 29
        "Scratch Pull",              // 30
        "Sticks",                    // 31
        "Square Click",              // 32
        "Metronome Click",           // 33
        "Metronome Bell",            // 34
        "Kick Drum 2",               // 35
        "Kick Drum 1",               // 36
        "Side Stick",                // 37
        "Acoustic Snare",            // 38
        "Hand Clap",                 // 39
        "Electric Snare",            // 40
        "Low Tom 2",                 // 41
        "Closed Hi-hat",             // 42
        "Low Tom 1",                 // 43
        "Pedal Hi-hat",              // 44
        "Mid Tom 2",                 // 45
        "Open Hi-hat",               // 46
        "Mid Tom 1",                 // 47
        "High Tom 2",                // 48
        "Crash Cymbal 1",            // 49
        "High Tom 1",                // 50
        "Ride Cymbal 1",             // 51
        "China Cymbal",              // 52
        "Ride Bell",                 // 53
        "Tambourine",                // 54
        "Splash Cymbal",             // 55
        "Cowbell",                   // 56
        "Crash Cymbal 2",            // 57
        "Vibraslap",                 // 58
        "Ride Cymbal 2",             // 59
        "High Bongo",                // 60
        "Low Bongo",                 // 61
        "Mute High Conga",           // 62
        "Open High Conga",           // 63
        "Low Conga",                 // 64
        "High Timbale",              // 65
        "Low Timbale",               // 66
        "High Agogo",                // 67
        "Low Agogo",                 // 68
        "Cabasa",                    // 69
        "Maracas",                   // 70
        "Short Whistle",             // 71
        "Long Whistle",              // 72
        "Short Guiro",               // 73
        "Long Guiro",                // 74
        "Claves",                    // 75
        "High Wood Block",           // 76
        "Low Wood Block",            // 77
        "Mute Cuica",                // 78
        "Open Cuica",                // 79
        "Mute Triangle",             // 80
        "Open Triangle",             // 81
        "Shaker",                    // 82
        "Jingle Bell",               // 83
        "Bell Tree",                 // 84
        "Castanets",                 // 85
        "Mute Surdo",                // 86
        "Open Surdo",                // 87
    };

    /** The SFX Set, keys 39..84 (index: key - 39). */
    constexpr int firstSfxNote = 39;
    // The 46 entries cover keys 39 to 84 (39 + 46 - 1 = 84). For the SFX program, a note outside
    // that range gives an empty String, with no fallback to the Standard Set.
    constexpr std::array<const char*, 46> sfxDrumNoteNames
    {
        "High Q",                    // 39
        "Slap",                      // 40
        "Scratch Push",              // 41
        "Scratch Pull",              // 42
        "Sticks",                    // 43
        "Square Click",              // 44
        "Metronome Click",           // 45
        "Metronome Bell",            // 46
        "Guitar Fret Noise",         // 47
        "Guitar Cutting Noise Up",   // 48
        "Guitar Cutting Noise Down", // 49
        "String Slap",               // 50
        "Flute Key Click",           // 51
        "Laughing",                  // 52
        "Scream",                    // 53
        "Punch",                     // 54
        "Heart Beat",                // 55
        "Footsteps 1",               // 56
        "Footsteps 2",               // 57
        "Applause",                  // 58
        "Door Creaking",             // 59
        "Door",                      // 60
        "Scratch",                   // 61
        "Wind Chimes",               // 62
        "Car Engine",                // 63
        "Car Stop",                  // 64
        "Car Pass",                  // 65
        "Car Crash",                 // 66
        "Siren",                     // 67
        "Train",                     // 68
        "Jet Plane",                 // 69
        "Helicopter",                // 70
        "Starship",                  // 71
        "Gun Shot",                  // 72
        "Machine Gun",               // 73
        "Laser Gun",                 // 74
        "Explosion",                 // 75
        "Dog",                       // 76
        "Horse Gallop",              // 77
        "Birds",                     // 78
        "Rain",                      // 79
        "Thunder",                   // 80
        "Wind",                      // 81
        "Seashore",                  // 82
        "Stream",                    // 83
        "Bubble",                    // 84
    };

    // One override row: a key and the name it has in one kit.
    struct NamedNote
    {
        // Matched by exact equality in a forward scan, so if a key were listed twice, only its
        // first row would ever be returned.
        int note;
        // A string literal, turned into a juce::String when drumNoteName returns it.
        const char* name;
    };

    // The names in which a set differs from the Standard Set, ascending.
    constexpr std::array<NamedNote, 9> roomNames
    {{
        // key  name
        { 35, "Room Kick 2" },
        { 36, "Room Kick 1" },
        { 38, "Room Snare" },
        { 41, "Room Low Tom 2" },
        { 43, "Room Low Tom 1" },
        { 45, "Room Mid Tom 2" },
        { 47, "Room Mid Tom 1" },
        { 48, "Room High Tom 2" },
        { 50, "Room High Tom 1" },
    }};

    // There is no row for key 35, so program 16 with key 35 reads the Standard Set and gives Kick
    // Drum 2.
    constexpr std::array<NamedNote, 8> powerNames
    {{
        // key  name
        { 36, "Power Kick" },
        { 38, "Power Snare" },
        { 41, "Power Low Tom 2" },
        { 43, "Power Low Tom 1" },
        { 45, "Power Mid Tom 2" },
        { 47, "Power Mid Tom 1" },
        { 48, "Power High Tom 2" },
        { 50, "Power High Tom 1" },
    }};

    // Key 52 becomes Reverse Cymbal here, while keys 51 and 53 keep the Standard Set's Ride Cymbal
    // 1 and Ride Bell.
    constexpr std::array<NamedNote, 10> electronicNames
    {{
        // key  name
        { 36, "Electric Kick" },
        { 38, "Electric Snare 1" },
        { 40, "Electric Snare 2" },
        { 41, "Electric Low Tom 2" },
        { 43, "Electric Low Tom 1" },
        { 45, "Electric Mid Tom 2" },
        { 47, "Electric Mid Tom 1" },
        { 48, "Electric High Tom 2" },
        { 50, "Electric High Tom 1" },
        { 52, "Reverse Cymbal" },
    }};

    // The longest override list. A lookup scans it linearly, so program 25 costs at most 19
    // comparisons before falling back.
    constexpr std::array<NamedNote, 19> analogNames
    {{
        // key  name
        { 36, "Analog Kick" },
        { 37, "Analog Rim Shot" },
        { 38, "Analog Snare" },
        { 41, "Analog Low Tom 2" },
        { 42, "Analog Closed Hi-hat 1" },
        { 43, "Analog Low Tom 1" },
        { 44, "Analog Closed Hi-hat 2" },
        { 45, "Analog Mid Tom 2" },
        { 46, "Analog Open Hi-hat" },
        { 47, "Analog Mid Tom 1" },
        { 48, "Analog High Tom 2" },
        { 49, "Analog Cymbal" },
        { 50, "Analog High Tom 1" },
        { 56, "Analog Cowbell" },
        { 62, "Analog High Conga" },
        { 63, "Analog Mid Conga" },
        { 64, "Analog Low Conga" },
        { 70, "Analog Maracas" },
        { 75, "Analog Claves" },
    }};

    // There are only three rows, so the toms and everything else in program 32 come from the
    // Standard Set; for example, key 41 gives Low Tom 2.
    constexpr std::array<NamedNote, 3> jazzNames
    {{
        // key  name
        { 35, "Jazz Kick 2" },
        { 36, "Jazz Kick 1" },
        { 38, "Jazz Snare" },
    }};

    // Shares its two kick names with jazzNames. Keys 38 to 40 replace Acoustic Snare, Hand Clap
    // and Electric Snare with brush sounds.
    constexpr std::array<NamedNote, 11> brushNames
    {{
        // key  name
        { 35, "Jazz Kick 2" },
        { 36, "Jazz Kick 1" },
        { 38, "Brush Tap" },
        { 39, "Brush Slap" },
        { 40, "Brush Swirl" },
        { 41, "Brush Low Tom 2" },
        { 43, "Brush Low Tom 1" },
        { 45, "Brush Mid Tom 2" },
        { 47, "Brush Mid Tom 1" },
        { 48, "Brush High Tom 2" },
        { 50, "Brush High Tom 1" },
    }};

    // Key 88 lies past the Standard Set's last key, 87, so this row is the only name for it. With
    // any other non-SFX program, key 88 gives an empty String. Keys 27 to 30 also override the
    // Standard Set's first four names.
    constexpr std::array<NamedNote, 25> orchestraNames
    {{
        // key  name
        { 27, "Closed Hi-hat" },
        { 28, "Pedal Hi-hat" },
        { 29, "Open Hi-hat" },
        { 30, "Ride Cymbal" },
        { 35, "Concert Bass Drum 2" },
        { 36, "Concert Bass Drum 1" },
        { 38, "Concert Snare 1" },
        { 39, "Castanets" },
        { 40, "Concert Snare 2" },
        { 41, "Timpani F" },
        { 42, "Timpani F#" },
        { 43, "Timpani G" },
        { 44, "Timpani G#" },
        { 45, "Timpani A" },
        { 46, "Timpani A#" },
        { 47, "Timpani B" },
        { 48, "Timpani C" },
        { 49, "Timpani C#" },
        { 50, "Timpani D" },
        { 51, "Timpani D#" },
        { 52, "Timpani E" },
        { 53, "Timpani F (high)" },
        { 57, "Concert Cymbal 2" },
        { 59, "Concert Cymbal 1" },
        { 88, "Applause" },
    }};

    // Ties a program number to its override rows. The span only views the namespace-scope arrays,
    // which live for the whole program.
    struct KitNames
    {
        // Compared with kitProgram by equality. Each program number appears once in the table
        // below.
        int program;
        // Each of these arrays lists its keys in ascending order, but the lookup does not depend
        // on that order.
        std::span<const NamedNote> rows;
    };

    // Searched in order. A program absent from this table (0, for instance) uses the Standard Set
    // unchanged.
    const std::array<KitNames, 7> kitDrumNoteNames
    {{
        // program  rows
        {  8, roomNames },
        { 16, powerNames },
        { 24, electronicNames },
        { 25, analogNames },
        { 32, jazzNames },
        { 40, brushNames },
        { 48, orchestraNames },
    }};

    // Tested before kitDrumNoteNames is searched, so the SFX table replaces the Standard Set for
    // this program instead of overriding single keys.
    constexpr int sfxSetProgram = 56;
}

// Neither argument is range-checked. Any int is accepted, and a pair with no name falls through to
// an empty String.
juce::String drumNoteName (int kitProgram, int note)
{
    if (kitProgram == sfxSetProgram)
    {
        // For example, note 60 gives i = 21, which is Door, and note 38 gives i = -1, which yields
        // an empty String.
        const auto i = note - firstSfxNote;
        return i >= 0 && i < (int) sfxDrumNoteNames.size() ? juce::String (sfxDrumNoteNames[(size_t) i]) : juce::String();
    }

    // For example, program 25 with note 56 finds the Analog Cowbell row. Note 57 finds no row and
    // continues below to Crash Cymbal 2.
    for (const auto& kit : kitDrumNoteNames)
        if (kit.program == kitProgram)
            for (const auto& row : kit.rows)
                if (row.note == note)
                    return row.name;

    // For example, note 27 gives i = 0, which is High Q. Note 26 gives -1 and note 88 gives 61;
    // both fall outside the table and return empty.
    const auto i = note - firstStandardNote;
    return i >= 0 && i < (int) standardDrumNoteNames.size() ? juce::String (standardDrumNoteNames[(size_t) i]) : juce::String();
}
