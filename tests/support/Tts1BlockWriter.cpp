/*
 * Keeps a zero-filled vector of blockSize bytes and writes into it at absolute offsets, or at
 * offsets computed from part and drum-key numbers. Every write goes through bytes.at, so an offset
 * past the block throws std::out_of_range. Multi-byte values are little-endian, and each setter
 * returns the writer for chaining.
 */
#include "Tts1BlockWriter.h"

#include <cstring>
#include <stdexcept>

Tts1BlockWriter::Tts1BlockWriter()
    : bytes (blockSize, 0)
{
    // The size fields are at offsets 0 and 44, the polyphony is at 49, and the reverb and chorus
    // types are at 304795 and 304803.
    setUint32 (0, 304840);
    setUint32 (44, 304796);
    set (49, 48);
    setUint32 (304795, 4);
    setUint32 (304803, 2);
}

Tts1BlockWriter& Tts1BlockWriter::set (size_t offset, int value)
{
    bytes.at (offset) = static_cast<uint8_t> (value);
    return *this;
}

Tts1BlockWriter& Tts1BlockWriter::setUint32 (size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at (offset + i) = static_cast<uint8_t> (value >> (8 * i));

    return *this;
}

Tts1BlockWriter& Tts1BlockWriter::setFloat (size_t offset, float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return setUint32 (offset, bits);
}

Tts1BlockWriter& Tts1BlockWriter::setText (size_t offset, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
        bytes.at (offset + i) = static_cast<uint8_t> (text[i]);

    return *this;
}

Tts1BlockWriter& Tts1BlockWriter::setPart (int part, size_t offset, int value)
{
    // Capping the offset at one record's length keeps the write inside that part's record.
    if (offset >= 18549)
        throw std::out_of_range ("part record offset");

    return set (partOffset (part) + offset, value);
}

Tts1BlockWriter& Tts1BlockWriter::setPartText (int part, size_t offset, std::string_view text)
{
    return setText (partOffset (part) + offset, text);
}

Tts1BlockWriter& Tts1BlockWriter::setNoteTriple (int part, int note, int coarse, int fine)
{
    // Each key takes three bytes starting at 47. Key 60, for example, starts at 47 + 3*39 = 164,
    // so coarse goes to 164 and fine to 165, and the third byte is left untouched.
    const auto triple = 47 + 3 * static_cast<size_t> (note - 21);
    setPart (part, triple, coarse);
    return setPart (part, triple + 1, fine);
}

Tts1BlockWriter& Tts1BlockWriter::setNoteRecord (int part, int note, size_t offset, int value)
{
    return set (noteRecordOffset (part, note) + offset, value);
}

Tts1BlockWriter& Tts1BlockWriter::setUsedNote (int part, int note, int level, int pan, int reverb, int chorus)
{
    // Byte 23 takes chorus and byte 24 takes reverb, the reverse of the argument order.
    setNoteRecord (part, note, 0, 0x7f);
    setNoteRecord (part, note, 14, level);
    setNoteRecord (part, note, 18, pan);
    setNoteRecord (part, note, 23, chorus);
    return setNoteRecord (part, note, 24, reverb);
}

juce::MemoryBlock Tts1BlockWriter::toMemoryBlock() const
{
    return { bytes.data(), bytes.size() };
}

size_t Tts1BlockWriter::partOffset (int part)
{
    if (part < 0 || part >= 16)
        throw std::out_of_range ("part");

    // Part 15 starts at 8009 + 18549*15 = 286244 and ends at 304793, just before the field at
    // 304795.
    return 8009 + 18549 * static_cast<size_t> (part);
}

size_t Tts1BlockWriter::noteRecordOffset (int part, int note)
{
    if (note < 21 || note > 108)
        throw std::out_of_range ("drum note");

    // Note records are 193 bytes each, starting 1565 into the part. Since 1565 + 193*88 = 18549,
    // key 108's record ends exactly where the part record ends.
    return partOffset (part) + 1565 + 193 * static_cast<size_t> (note - 21);
}
