/*
 * Appends pieces to one growing byte vector in call order, with integers written little-endian.
 * record() chains classId, two strings, recordHead, the counted strings and a settings block into
 * a whole record. Tests combine the same pieces with padding and dropLast to build damaged
 * records.
 */
#include "Tts1ProjectWriter.h"

#include <algorithm>

Tts1ProjectWriter& Tts1ProjectWriter::padding (size_t count, uint8_t fill)
{
    bytes.insert (bytes.end(), count, fill);
    return *this;
}

Tts1ProjectWriter& Tts1ProjectWriter::classId()
{
    static constexpr uint8_t id[] = { 0x3B, 0x47, 0xDE, 0x54, 0x05, 0xD4, 0x77, 0x4F,
                                      0xA1, 0x9A, 0x99, 0x5F, 0xDC, 0x7E, 0x37, 0x4E };
    bytes.insert (bytes.end(), std::begin (id), std::end (id));
    return *this;
}

Tts1ProjectWriter& Tts1ProjectWriter::string (std::string_view text)
{
    // The length includes the terminating 0, so "abc" is written as 04 00 00 00, then 'a' 'b' 'c'
    // 00.
    uint32 (static_cast<uint32_t> (text.size() + 1));
    raw (text);
    bytes.push_back (0);
    return *this;
}

Tts1ProjectWriter& Tts1ProjectWriter::uint32 (uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<uint8_t> (value >> (8 * i)));

    return *this;
}

Tts1ProjectWriter& Tts1ProjectWriter::raw (std::string_view text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());
    return *this;
}

Tts1ProjectWriter& Tts1ProjectWriter::recordHead (uint32_t count)
{
    // The head is always 44 bytes: 40 filler bytes of 0x11 followed by the 4-byte count.
    padding (40, 0x11);
    return uint32 (count);
}

Tts1ProjectWriter& Tts1ProjectWriter::block (const Tts1BlockWriter& settings)
{
    const auto& b = settings.getBytes();
    bytes.insert (bytes.end(), b.begin(), b.end());
    return *this;
}

Tts1ProjectWriter& Tts1ProjectWriter::record (std::string_view name, const Tts1BlockWriter& settings,
                                              const std::vector<std::string_view>& countedStrings)
{
    // The second string has 24 characters, so it takes 4 + 25 bytes.
    classId().string (name).string ("TTS-1 MultiTimbral Synth");
    recordHead (static_cast<uint32_t> (countedStrings.size()));

    for (auto text : countedStrings)
        string (text);

    return block (settings);
}

Tts1ProjectWriter& Tts1ProjectWriter::dropLast (size_t count)
{
    // std::min stops a count larger than the size from wrapping around; the vector simply becomes
    // empty.
    bytes.resize (bytes.size() - std::min (count, bytes.size()));
    return *this;
}

juce::MemoryBlock Tts1ProjectWriter::toMemoryBlock() const
{
    return { bytes.data(), bytes.size() };
}
