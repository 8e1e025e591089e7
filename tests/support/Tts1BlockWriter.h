#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

//==============================================================================
/** Builds a TTS-1 settings block byte by byte, so that tests set exactly the
    fields they look at.

    A new block is valid and neutral: both size fields hold their values, the
    polyphony is 48 and the reverb and chorus types are 4 and 2, so that it
    converts without warnings; every other byte is 0. Offsets are written out
    here as numbers, apart from the code under test, so that a wrong offset
    there shows up as a wrong value.
*/
class Tts1BlockWriter
{
public:
    static constexpr size_t blockSize = 304844;

    Tts1BlockWriter();

    /** Stores the low 8 bits of value, so -128 and 255 both fit. */
    Tts1BlockWriter& set (size_t offset, int value);
    Tts1BlockWriter& setUint32 (size_t offset, uint32_t value);
    Tts1BlockWriter& setFloat (size_t offset, float value);
    Tts1BlockWriter& setText (size_t offset, std::string_view bytes);

    /** A byte of part record part (0..15), offset counted from the record. */
    Tts1BlockWriter& setPart (int part, size_t offset, int value);
    Tts1BlockWriter& setPartText (int part, size_t offset, std::string_view bytes);

    /** The coarse and fine bytes (signed offsets from 64) of a drum key 21..108. */
    Tts1BlockWriter& setNoteTriple (int part, int note, int coarse, int fine);

    /** A byte of the note record of a drum key 21..108. */
    Tts1BlockWriter& setNoteRecord (int part, int note, size_t offset, int value);

    /** A used note record (first byte 0x7f) with absolute level, pan and sends. */
    Tts1BlockWriter& setUsedNote (int part, int note, int level, int pan, int reverb, int chorus);

    const std::vector<uint8_t>& getBytes() const noexcept   { return bytes; }
    juce::MemoryBlock toMemoryBlock() const;

    static size_t partOffset (int part);
    static size_t noteRecordOffset (int part, int note);

private:
    std::vector<uint8_t> bytes;
};
