#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

//==============================================================================
/** Bounds-checked little-endian reads over bytes held in memory.

    The bytes come from files written elsewhere and may say anything, so each
    read is tested against the end first. The tests compare the count with the
    room that is left instead of adding offsets, so that no sum can wrap round
    into a position that looks valid. Multi-byte fields are put together byte
    by byte because they often start at odd offsets.
*/
class ByteReader
{
public:
    ByteReader (const void* bytes, size_t numBytes) noexcept
        : data (static_cast<const uint8_t*> (bytes)), size (bytes != nullptr ? numBytes : 0)
    {
    }

    explicit ByteReader (const juce::MemoryBlock& block) noexcept
        : ByteReader (block.getData(), block.getSize())
    {
    }

    size_t getSize() const noexcept                             { return size; }

    /** True when all count bytes from offset lie inside. */
    bool contains (size_t offset, size_t count) const noexcept  { return offset <= size && count <= size - offset; }

    /** The first of count bytes from offset, or nullptr when they do not all lie inside. */
    const uint8_t* pointerTo (size_t offset, size_t count) const noexcept
    {
        return contains (offset, count) ? data + offset : nullptr;
    }

    /** The byte at offset; 0 outside. */
    uint8_t uint8At (size_t offset) const noexcept              { return contains (offset, 1) ? data[offset] : 0; }

    /** The byte at offset as a signed value; 0 outside. */
    int int8At (size_t offset) const noexcept                   { return static_cast<int8_t> (uint8At (offset)); }

    /** The little-endian uint32 at offset; 0 unless all four bytes lie inside. */
    uint32_t uint32At (size_t offset) const noexcept
    {
        if (! contains (offset, 4))
            return 0;

        const auto* b = data + offset;
        return static_cast<uint32_t> (b[0])
             | static_cast<uint32_t> (b[1]) << 8
             | static_cast<uint32_t> (b[2]) << 16
             | static_cast<uint32_t> (b[3]) << 24;
    }

    /** The little-endian IEEE float32 at offset; 0 unless all four bytes lie inside. */
    float float32At (size_t offset) const noexcept
    {
        const auto bits = uint32At (offset);
        float value;
        static_assert (sizeof (value) == sizeof (bits));
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

private:
    const uint8_t* data;
    size_t size;
};
