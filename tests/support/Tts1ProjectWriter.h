#pragma once

#include "Tts1BlockWriter.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

//==============================================================================
/** Builds the bytes of a Sonar project in memory, piece by piece: TTS-1
    records, damaged records made of the same pieces, and filler between them.

    The writer knows the record's form only as far as record() puts it
    together; everything else is left to the test, which is how damaged
    records are made.
*/
class Tts1ProjectWriter
{
public:
    /** count filler bytes. The default fill is no byte of the class identifier. */
    Tts1ProjectWriter& padding (size_t count, uint8_t fill = 0xAA);

    /** The 16 bytes of the TTS-1 class identifier. */
    Tts1ProjectWriter& classId();

    /** A project string: length text.size() + 1, the text, a 0 byte. */
    Tts1ProjectWriter& string (std::string_view text);

    Tts1ProjectWriter& uint32 (uint32_t value);
    Tts1ProjectWriter& raw (std::string_view bytes);

    /** The 44 bytes between the second string and the counted strings:
        40 bytes of filler, then the count. */
    Tts1ProjectWriter& recordHead (uint32_t count);

    Tts1ProjectWriter& block (const Tts1BlockWriter& settings);

    /** A whole valid record: identifier, name, second string, head with the
        counted strings, settings block. */
    Tts1ProjectWriter& record (std::string_view name, const Tts1BlockWriter& settings,
                               const std::vector<std::string_view>& countedStrings = {});

    /** Removes the last count bytes, to cut a record short. */
    Tts1ProjectWriter& dropLast (size_t count);

    size_t size() const noexcept                            { return bytes.size(); }
    const std::vector<uint8_t>& getBytes() const noexcept   { return bytes; }
    juce::MemoryBlock toMemoryBlock() const;

private:
    std::vector<uint8_t> bytes;
};
