#pragma once

#include <array>
#include <cstddef>

//==============================================================================
/** One key of a GM2 drum set: the key's own level and pan position in the
    set, and its default reverb and chorus sends. */
struct Gm2DrumKitCell
{
    int level;
    int pan;
    int reverb;
    int chorus;

    bool operator== (const Gm2DrumKitCell&) const = default;
};

/** The per-key defaults of one GM2 drum set, for the keys 21..108. */
struct Gm2DrumKit
{
    static constexpr int firstNote = 21;
    static constexpr int lastNote  = 108;
    static constexpr int numCells  = lastNote - firstNote + 1;

    int program;
    std::array<Gm2DrumKitCell, numCells> cells;

    /** True for the keys that have a cell. */
    static constexpr bool hasCell (int note) noexcept   { return note >= firstNote && note <= lastNote; }

    /** The cell of a key; the key must be within firstNote..lastNote. */
    constexpr const Gm2DrumKitCell& cellFor (int note) const noexcept
    {
        return cells[static_cast<std::size_t> (note - firstNote)];
    }
};

inline constexpr int numGm2DrumKits = 9;

/** The nine GM2 drum sets in program order: Standard (0), Room (8),
    Power (16), Electronic (24), Analog (25), Jazz (32), Brush (40),
    Orchestra (48) and SFX (56). Built at compile time. */
extern const std::array<Gm2DrumKit, numGm2DrumKits> gm2DrumKits;

/** The drum set with this program number, or nullptr when the GM2 drum
    bank has none there. */
const Gm2DrumKit* findGm2DrumKit (int program) noexcept;
