/*
 * Reads a host's state stream into memory and checks every length field of a JUCE component state
 * before anything parses it. readWhole copies the stream from its start in bounded chunks.
 * readComponentState then works back from the end: it splits off the trailer, the private data's
 * length, the private data and the zero word, walks the private data with ValueTreeWalk, and
 * checks the processor block's text length before handing that block to readStateBlock.
 * ValueTreeWalk moves one cursor forward through the bytes and stops at the first field that does
 * not fit.
 */
#include "vst3/ComponentStateCheck.h"

#include "state/StateBlock.h"

#include <cstring>
#include <limits>

using namespace Steinberg;

namespace
{
    constexpr const char juceTrailer[] = "JUCEPrivateData";
    // The literal's terminating zero is not part of the trailer as stored, so it is left out of
    // the length.
    constexpr size_t trailerLength = sizeof (juceTrailer) - 1;
    constexpr int maxDepth = 32;        // nesting of trees and arrays; JUCE writes none

    //==============================================================================
    /** Walks JUCE's binary ValueTree form without building anything. */
    class ValueTreeWalk
    {
    public:
        // The walk does not own the bytes, so they must outlive it; size is the end the cursor may
        // never pass.
        ValueTreeWalk (const void* data, size_t size) noexcept
            : bytes (static_cast<const uint8*> (data)), end (size) {}

        // The bytes must hold exactly one tree: bytes left over after a complete tree fail just as
        // a short tree does.
        bool wholeTree() noexcept           { return tree (0) && position == end; }

    private:
        // JUCE's var markers.
        enum Marker : uint8 { intMarker = 1, boolTrue, boolFalse, doubleMarker, stringMarker,
                              int64Marker, arrayMarker, binaryMarker, undefinedMarker };

        // A tree is its type name (never empty) and a property count, then each property as a
        // non-empty name and a value, then a child count and the children, each one level deeper;
        // past maxDepth the walk gives up rather than recursing further.
        bool tree (int depth) noexcept
        {
            int numProperties = 0, numChildren = 0;

            if (depth > maxDepth || ! string (true) || ! count (numProperties))
                return false;

            for (int i = 0; i < numProperties; ++i)
                if (! string (true) || ! value (0))
                    return false;

            if (! count (numChildren))
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

        // A value is a length, then that many bytes: one marker and its payload. Depth counts
        // array nesting only and starts again at zero for each property.
        bool value (int depth) noexcept
        {
            int numBytes = 0;

            if (depth > maxDepth || ! count (numBytes))
                return false;

            // A zero length carries no marker and is accepted as an empty value.
            if (numBytes == 0)
                return true;

            // The whole value must lie within the bytes before its marker is read, so every
            // payloadEnd below is at most end.
            if ((size_t) numBytes > end - position)
                return false;

            const auto payloadEnd = position + (size_t) numBytes;
            const auto marker = bytes[position++];
            const auto payload = (size_t) numBytes - 1;

            switch (marker)
            {
                case intMarker:                     return payload == 4 && skipTo (payloadEnd);
                // The marker byte alone already brings the cursor to payloadEnd, so no skip is
                // needed.
                case boolTrue: case boolFalse:      return payload == 0;
                case doubleMarker: case int64Marker: return payload == 8 && skipTo (payloadEnd);

                case stringMarker:
                {
                    const auto* text = reinterpret_cast<const char*> (bytes + position);
                    // The text ends at its first zero or at the payload's end, whichever comes
                    // first; only that part is checked as UTF-8, and the rest of the payload is
                    // skipped.
                    const auto length = strnlen (text, payload);

                    return juce::CharPointer_UTF8::isValidString (text, (int) length) && skipTo (payloadEnd);
                }

                case arrayMarker:
                {
                    int numElements = 0;

                    // The element count and the elements all lie inside the array's own payload;
                    // each element must start before payloadEnd, and the last must end exactly on
                    // it.
                    if (! count (numElements))
                        return false;

                    for (int i = 0; i < numElements; ++i)
                        if (position >= payloadEnd || ! value (depth + 1))
                            return false;

                    return position == payloadEnd;
                }

                default:                            // binary, undefined and unknown kinds are skipped
                    return skipTo (payloadEnd);
            }
        }

        /** A zero-terminated UTF-8 string within the bytes. */
        bool string (bool nonEmpty) noexcept
        {
            const auto* text = reinterpret_cast<const char*> (bytes + position);
            // memchr searches only up to end, so a name with no zero inside the bytes fails
            // instead of running off them; at the very end the search length is zero and finds
            // nothing.
            const auto* zero = static_cast<const char*> (std::memchr (text, 0, end - position));

            if (zero == nullptr || (nonEmpty && zero == text)
                 || ! juce::CharPointer_UTF8::isValidString (text, (int) (zero - text)))
                return false;

            // The cursor steps over the text and its terminating zero.
            position += (size_t) (zero - text) + 1;
            return true;
        }

        /** JUCE's compressed int: a size byte (1..4, top bit the sign), then
            that many little-endian bytes. Counts and lengths are never negative. */
        bool count (int& result) noexcept
        {
            if (position >= end)
                return false;

            const auto sizeByte = bytes[position++];
            const auto numBytes = (size_t) (sizeByte & 0x7f);

            // A size byte of zero is the value zero, with no bytes behind it.
            if (sizeByte == 0)
            {
                result = 0;
                return true;
            }

            // A set top bit would mean a negative value, and more than four bytes, or more bytes
            // than remain, cannot be read; all three are refused. For example, 02 10 01 reads two
            // bytes and gives 0x0110, which is 272.
            if ((sizeByte & 0x80) != 0 || numBytes > 4 || numBytes > end - position)
                return false;

            uint32 value = 0;

            for (size_t i = 0; i < numBytes; ++i)
                value |= (uint32) bytes[position + i] << (8 * i);

            position += numBytes;

            // Four bytes can hold values above the int range; those are refused so that the cast
            // cannot turn them negative.
            if (value > 0x7fffffff)
                return false;

            result = (int) value;
            return true;
        }

        bool skipTo (size_t newPosition) noexcept
        {
            if (newPosition > end)
                return false;

            position = newPosition;
            return true;
        }

        const uint8* bytes;
        size_t end, position = 0;
    };

    // Builds the value from the lowest byte up: 01 02 followed by six zeros gives 0x0201, which is
    // 513. The caller must supply eight readable bytes.
    uint64 littleEndian64 (const char* p) noexcept
    {
        uint64 value = 0;

        for (int i = 0; i < 8; ++i)
            value |= (uint64) (uint8) p[i] << (8 * i);

        return value;
    }
}

//==============================================================================
std::optional<juce::MemoryBlock> ComponentStateCheck::readWhole (IBStream* stream)
{
    // A stream that cannot go back to its start gives nothing, so the state is always read from
    // byte zero, whatever position the host left it at.
    if (stream == nullptr || stream->seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return {};

    juce::MemoryBlock whole;
    // Reads 64 KiB at a time; an empty stream yields an empty block, not nothing.
    constexpr int32 chunk = 65536;
    juce::HeapBlock<char> buffer ((size_t) chunk);

    for (;;)
    {
        int32 numRead = 0;
        const auto result = stream->read (buffer.get(), chunk, &numRead);

        // A host's stream may report more than it was asked for.
        if (numRead <= 0 || numRead > chunk)
            break;

        // The limit is checked before appending, so the block never grows past maxStateBytes, and
        // a larger stream gives nothing rather than a truncated copy.
        if (whole.getSize() + (size_t) numRead > maxStateBytes)
            return {};

        whole.append (buffer.get(), (size_t) numRead);

        // A short last read can come with a result other than kResultOk; its bytes are kept, and
        // the loop stops after them.
        if (result != kResultOk)
            break;
    }

    return whole;
}

std::optional<SynthState> ComponentStateCheck::readComponentState (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    // Without the trailer, the whole block is the processor's.
    auto processorBytes = size;

    // JUCE takes the private data's length from the 8 bytes before the trailer
    // and the processor's block from what is left in front of it.
    if (size >= trailerLength + 8 && std::memcmp (data + size - trailerLength, juceTrailer, trailerLength) == 0)
    {
        // For a 100-byte state with a private length of 20: available is 77 and the processor
        // block is 49 bytes; the zero word takes 49..56, the private data 57..76, its length
        // 77..84 and the trailer 85..99.
        const auto privateBytes = littleEndian64 (data + size - trailerLength - 8);
        const auto available = (uint64) (size - trailerLength - 8);

        // The private data and the zero word in front of it must fit in the bytes before the
        // length field; testing privateBytes first keeps the subtraction from wrapping.
        if (privateBytes > available || available - privateBytes < 8)
            return {};

        processorBytes = (size_t) (available - privateBytes - 8);
        const auto* privateData = data + processorBytes + 8;

        if (littleEndian64 (data + processorBytes) != 0)
            return {};

        // Empty private data is accepted without a walk.
        if (privateBytes > 0 && ! isWellFormedValueTree (privateData, (size_t) privateBytes))
            return {};
    }

    // The processor's block: its text length may not point past it.
    if (processorBytes < 9 || processorBytes > (size_t) std::numeric_limits<int>::max()
         || juce::ByteOrder::littleEndianInt (data + 4) > processorBytes - 8)
        return {};

    return readStateBlock (data, (int) processorBytes);
}

bool ComponentStateCheck::isWellFormedValueTree (const void* data, size_t size)
{
    // A null pointer is refused; a non-null block must hold a complete tree, so zero bytes fail.
    return data != nullptr && ValueTreeWalk (data, size).wholeTree();
}
