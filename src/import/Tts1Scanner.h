#pragma once

#include "Tts1Instance.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

//==============================================================================
/** The class identifier that precedes each TTS-1 stored in a Sonar project,
    {54DE473B-D405-4F77-A19A-995FDC7E374E} in its stored byte order. */
inline constexpr std::array<uint8_t, 16> classIdTts1
{
    0x3B, 0x47, 0xDE, 0x54, 0x05, 0xD4, 0x77, 0x4F,
    0xA1, 0x9A, 0x99, 0x5F, 0xDC, 0x7E, 0x37, 0x4E
};

/** [any] Reads one project string at position: a little-endian uint32
    length n (at most 1024), then n bytes whose last one is dropped. The text
    is UTF-8 when the bytes are valid UTF-8 up to their first 0 byte (which
    ends it), else each byte is taken as the Latin-1 character of its code
    and 0 bytes are skipped. On success the position moves past the string;
    on failure nothing is returned and the position stays. */
std::optional<juce::String> readProjectString (const juce::MemoryBlock& project, size_t& position);

/** At most this many instances are taken from one project. Each keeps a copy
    of its 300 kB block, and a crafted file can make thousands of records
    point into the same bytes; real projects hold a handful. */
inline constexpr size_t maxTts1Instances = 128;

/** [any] Every TTS-1 stored in the bytes of a Sonar project, in file order,
    each with its summary (the first maxTts1Instances of them). Damaged
    records are skipped and the search goes on one byte after their
    identifier, so they hide nothing that follows. The bytes are only read. */
std::vector<Tts1Instance> findTts1Instances (const juce::MemoryBlock& project);
