#include "Tts1Scanner.h"
#include "ByteReader.h"
#include "Tts1BlockLayout.h"

#include <algorithm>
#include <cstring>

namespace
{
    namespace Layout = Tts1BlockLayout;

    constexpr size_t   lengthFieldSize        = 4;
    constexpr uint32_t maxProjectStringLength = 1024;
    constexpr size_t   recordHeadSize         = 44;     // 40 bytes without a counterpart, then the count
    constexpr size_t   countField             = 40;
    constexpr uint32_t maxCountedStrings      = 64;
    constexpr int      summaryParts           = 3;

    //==============================================================================
    /** The byte count n of the project string at position, or nothing when its
        length field or its bytes run past the end or n is above the limit. */
    std::optional<size_t> projectStringLength (const ByteReader& bytes, size_t position) noexcept
    {
        if (! bytes.contains (position, lengthFieldSize))
            return {};

        const auto length = bytes.uint32At (position);

        // contains() held for the length field, so position + 4 cannot wrap.
        if (length > maxProjectStringLength || ! bytes.contains (position + lengthFieldSize, length))
            return {};

        return static_cast<size_t> (length);
    }

    /** Moves position past a well-formed project string; false leaves it. */
    bool skipProjectString (const ByteReader& bytes, size_t& position) noexcept
    {
        const auto length = projectStringLength (bytes, position);

        if (! length.has_value())
            return false;

        position += lengthFieldSize + *length;
        return true;
    }

    //==============================================================================
    /** Strict UTF-8 as Unicode defines it: no overlong forms, no surrogates,
        nothing above U+10FFFF. Names saved in a Windows code page almost never
        pass, so the test tells the two apart. */
    bool isValidUtf8 (const uint8_t* text, size_t numBytes) noexcept
    {
        size_t i = 0;

        while (i < numBytes)
        {
            const auto lead = text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t continuationBytes = 0;
            uint8_t secondMin = 0x80, secondMax = 0xBF;

            if      (lead >= 0xC2 && lead <= 0xDF)    continuationBytes = 1;
            else if (lead == 0xE0)                    { continuationBytes = 2; secondMin = 0xA0; }
            else if (lead == 0xED)                    { continuationBytes = 2; secondMax = 0x9F; }
            else if (lead >= 0xE1 && lead <= 0xEF)    continuationBytes = 2;
            else if (lead == 0xF0)                    { continuationBytes = 3; secondMin = 0x90; }
            else if (lead == 0xF4)                    { continuationBytes = 3; secondMax = 0x8F; }
            else if (lead >= 0xF1 && lead <= 0xF3)    continuationBytes = 3;
            else                                      return false;

            if (numBytes - i - 1 < continuationBytes)
                return false;

            if (text[i + 1] < secondMin || text[i + 1] > secondMax)
                return false;

            for (size_t k = 2; k <= continuationBytes; ++k)
                if ((text[i + k] & 0xC0) != 0x80)
                    return false;

            i += continuationBytes + 1;
        }

        return true;
    }

    /** Bytes as Latin-1 characters, 0 bytes skipped. */
    juce::String latin1Text (const uint8_t* text, size_t numBytes, bool stopAtZero)
    {
        juce::String result;
        result.preallocateBytes (numBytes * 2);

        for (size_t i = 0; i < numBytes; ++i)
        {
            if (text[i] == 0)
            {
                if (stopAtZero)
                    break;

                continue;
            }

            result += static_cast<juce::juce_wchar> (text[i]);
        }

        return result;
    }

    juce::String decodeProjectText (const uint8_t* text, size_t numBytes)
    {
        const auto* zero = static_cast<const uint8_t*> (std::memchr (text, 0, numBytes));
        const auto utf8Length = zero != nullptr ? static_cast<size_t> (zero - text) : numBytes;

        if (isValidUtf8 (text, utf8Length))
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (text), static_cast<int> (utf8Length));

        return latin1Text (text, numBytes, false);
    }

    //==============================================================================
    /** The record of one candidate whose identifier ends just before position:
        name, second string, head, counted strings, settings block. */
    std::optional<Tts1Instance> readRecord (const ByteReader& bytes, const juce::MemoryBlock& project, size_t position)
    {
        auto name = readProjectString (project, position);

        if (! name.has_value() || ! skipProjectString (bytes, position))
            return {};

        if (! bytes.contains (position, recordHeadSize))
            return {};

        const auto count = bytes.uint32At (position + countField);
        position += recordHeadSize;

        if (count > maxCountedStrings)
            return {};

        for (uint32_t i = 0; i < count; ++i)
            if (! skipProjectString (bytes, position))
                return {};

        const auto* block = bytes.pointerTo (position, Layout::blockSize);

        if (block == nullptr
             || bytes.uint32At (position + Layout::sizeField) != Layout::sizeFieldValue
             || bytes.uint32At (position + Layout::innerSizeField) != Layout::innerSizeFieldValue)
            return {};

        return Tts1Instance { std::move (*name), juce::MemoryBlock (block, Layout::blockSize), {} };
    }

    /** The names of the first three parts, trimmed and joined by ", ". */
    juce::String summariseBlock (const juce::MemoryBlock& block)
    {
        const ByteReader bytes (block);
        juce::StringArray names;

        for (int part = 0; part < summaryParts; ++part)
        {
            const auto start = Layout::partOffset (part);
            const auto isDrum = bytes.uint8At (start + Layout::Part::bankMsb) == Layout::Part::drumBankMsb;
            const auto nameOffset = start + (isDrum ? Layout::Part::drumName : Layout::Part::melodicName);
            const auto* name = bytes.pointerTo (nameOffset, Layout::Part::nameLength);

            names.add (name != nullptr ? latin1Text (name, Layout::Part::nameLength, true).trim()
                                       : juce::String());
        }

        return names.joinIntoString (", ");
    }
}

//==============================================================================
std::optional<juce::String> readProjectString (const juce::MemoryBlock& project, size_t& position)
{
    const ByteReader bytes (project);
    const auto length = projectStringLength (bytes, position);

    if (! length.has_value())
        return {};

    const auto* text = bytes.pointerTo (position + lengthFieldSize, *length);
    position += lengthFieldSize + *length;

    // The stored length counts a terminator that is not part of the text.
    return decodeProjectText (text, *length > 0 ? *length - 1 : 0);
}

std::vector<Tts1Instance> findTts1Instances (const juce::MemoryBlock& project)
{
    const ByteReader bytes (project);
    std::vector<Tts1Instance> instances;

    if (bytes.getSize() < classIdTts1.size())
        return instances;

    const auto* data = bytes.pointerTo (0, bytes.getSize());
    const auto lastStart = bytes.getSize() - classIdTts1.size();

    // Every offset is a candidate, including those inside a damaged or even a
    // valid record, so that nothing a broken record claims can hide a real one.
    // The identifier's first byte is looked for with memchr: projects are
    // megabytes of other data.
    for (size_t i = 0; i <= lastStart && instances.size() < maxTts1Instances; ++i)
    {
        const auto* candidate = static_cast<const uint8_t*> (std::memchr (data + i, classIdTts1[0], lastStart + 1 - i));

        if (candidate == nullptr)
            break;

        i = (size_t) (candidate - data);

        if (std::memcmp (candidate, classIdTts1.data(), classIdTts1.size()) != 0)
            continue;

        if (auto instance = readRecord (bytes, project, i + classIdTts1.size()))
            instances.push_back (std::move (*instance));
    }

    for (auto& instance : instances)
        instance.summary = summariseBlock (instance.data);

    return instances;
}
