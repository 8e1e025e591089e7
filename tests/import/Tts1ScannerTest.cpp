/*
 * Tests readProjectString, which reads one length-prefixed string and moves a position past it,
 * and findTts1Instances, which searches a whole project for records holding a Tts1 block. Projects
 * are built with Tts1ProjectWriter from a class identifier, two strings, a record head announcing
 * a count of strings, those strings and the block. Each test spoils or stretches one piece and
 * checks which instances come back, with their names, copied data and a summary of part names.
 * Small helpers make raw little-endian bytes and turn results into standard types for comparison.
 */
#include "import/Tts1Scanner.h"
#include "support/Tts1BlockWriter.h"
#include "support/Tts1ProjectWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace
{
    // Writes the value least significant byte first, the order in which string lengths are read:
    // le32(5) gives 05 00 00 00.
    std::string le32 (uint32_t value)
    {
        std::string bytes;

        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char> (value >> (8 * i));

        return bytes;
    }

    juce::MemoryBlock memoryOf (const std::string& bytes)
    {
        return { bytes.data(), bytes.size() };
    }

    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // A view into the vector without copying, used to cut one serialised record into two pieces.
    std::string_view viewOf (const std::vector<uint8_t>& bytes, size_t start, size_t count)
    {
        return { reinterpret_cast<const char*> (bytes.data()) + start, count };
    }

    // Lets each case describe its bytes as a lambda and receive the finished file.
    juce::MemoryBlock projectOf (const std::function<void (Tts1ProjectWriter&)>& write)
    {
        Tts1ProjectWriter project;
        write (project);
        return project.toMemoryBlock();
    }

    std::vector<std::string> namesOf (const std::vector<Tts1Instance>& instances)
    {
        std::vector<std::string> names;

        for (const auto& instance : instances)
            names.push_back (instance.name.toStdString());

        return names;
    }

    // The largest size_t, to check that a start at the very top reads nothing instead of wrapping
    // when 4 is added.
    constexpr auto npos = std::numeric_limits<size_t>::max();
}

//==============================================================================
TEST (Tts1ProjectStringTest, ReadsTheTextAndMovesPastTheString)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t start;
        std::optional<juce::String> text;   // nothing: the read fails
        size_t end;                         // position afterwards (the start when it fails)
    };

    // The rules in this table: a four-byte length of at most 1024, then that many bytes, of which
    // the last is always dropped. If the bytes up to the first 0 are valid UTF-8, the text is
    // those bytes. Otherwise, including overlong forms and surrogates, every non-zero byte maps to
    // one character, so 0xFC becomes ü. On success the position moves by 4 plus the length, so
    // start 2 with length 2 ends at 8. On failure it stays where it was.
    const Case cases[] =
    {
        { "length 0",                       le32 (0),                                   0, utf8 (""),                   4 },
        { "length 1 drops its only byte",   le32 (1) + "x",                             0, utf8 (""),                   5 },
        { "ASCII",                          le32 (4) + std::string ("abc\0", 4),        0, utf8 ("abc"),                8 },
        { "last byte dropped, whatever",    le32 (3) + "abc",                           0, utf8 ("ab"),                 7 },
        { "start inside the bytes",         "xy" + le32 (2) + std::string ("a\0", 2),   2, utf8 ("a"),                  8 },
        { "UTF-8",                          le32 (8) + std::string ("Gr\xC3\xBC\xC3\x9F" "e\0", 8),
                                                                                        0, utf8 ("Gr\xC3\xBC\xC3\x9F" "e"), 12 },
        { "UTF-8 outside the BMP",          le32 (5) + std::string ("\xF0\x9F\x8E\xB9\0", 5),
                                                                                        0, utf8 ("\xF0\x9F\x8E\xB9"),   9 },
        { "UTF-8 ends at a 0 byte",         le32 (6) + std::string ("ab\0cd\0", 6),     0, utf8 ("ab"),                10 },
        { "UTF-8 tested up to the 0 byte",  le32 (5) + std::string ("ab\0\xFF\0", 5),   0, utf8 ("ab"),                 9 },
        { "single-byte code page",          le32 (6) + std::string ("Gr\xFC\xDF" "e\0", 6),
                                                                                        0, utf8 ("Gr\xC3\xBC\xC3\x9F" "e"), 10 },
        { "code page skips 0 bytes",        le32 (5) + std::string ("\xC9t\0\xE9\0", 5),
                                                                                        0, utf8 ("\xC3\x89t\xC3\xA9"),  9 },
        { "overlong form is no UTF-8",      le32 (3) + std::string ("\xC0\xAF\0", 3),   0, utf8 ("\xC3\x80\xC2\xAF"),   7 },
        { "surrogate is no UTF-8",          le32 (4) + std::string ("\xED\xA0\x80\0", 4),
                                                                                        0, utf8 ("\xC3\xAD\xC2\xA0\xC2\x80"), 8 },
        { "length 1024 is the limit",       le32 (1024) + std::string (1023, 'a') + '\0',
                                                                                        0, juce::String (std::string (1023, 'a')), 1028 },
        { "length 1025",                    le32 (1025) + std::string (1025, 'a'),      0, std::nullopt,                0 },
        { "string runs past the end",       "xyz" + le32 (5) + "abcd",                  3, std::nullopt,                3 },
        { "length field cut short",         std::string ("\x01\x00\x00", 3),            0, std::nullopt,                0 },
        { "length that wraps the offset",   le32 (0xFFFFFFFF) + "abc",                  0, std::nullopt,                0 },
        { "start at the end",               le32 (0),                                   4, std::nullopt,                4 },
        { "start beyond the end",           le32 (0),                                 100, std::nullopt,              100 },
        { "start at the largest offset",    le32 (0),                                npos, std::nullopt,             npos },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto bytes = memoryOf (c.bytes);
        auto position = c.start;
        // The position is passed by reference and is the only result besides the text.
        const auto text = readProjectString (bytes, position);

        // ASSERT rather than EXPECT, so a failed read is never dereferenced below.
        ASSERT_EQ (text.has_value(), c.text.has_value());

        if (text.has_value())
            EXPECT_EQ (*text, *c.text);

        EXPECT_EQ (position, c.end);
    }
}

//==============================================================================
TEST (Tts1ScanTest, DamagedRecordsGiveNoInstance)
{
    const Tts1BlockWriter valid;

    struct Case
    {
        const char* what;
        std::function<void (Tts1ProjectWriter&)> write;
    };

    // Each case spoils one part of an otherwise complete record. The string writer adds a
    // terminating byte, so 1024 characters make a length of 1025, one above the limit. 65 counted
    // strings are one more than accepted, and a counted string claiming 1000 bytes runs off the
    // end.
    const Case cases[] =
    {
        { "no class identifier",
          [&] (auto& w) { w.padding (100).string ("Name").string ("Second").recordHead (0).block (valid); } },
        { "name longer than 1024",
          [&] (auto& w) { w.classId().string (std::string (1024, 'n')).string ("Second").recordHead (0).block (valid); } },
        { "second string longer than 1024",
          [&] (auto& w) { w.classId().string ("Name").string (std::string (1024, 's')).recordHead (0).block (valid); } },
        { "record head cut short",
          [&] (auto& w) { w.classId().string ("Name").string ("Second").padding (43); } },
        { "count of 65",
          [&] (auto& w)
          {
              w.classId().string ("Name").string ("Second").recordHead (65);

              for (int i = 0; i < 65; ++i)
                  w.string ("s");

              w.block (valid);
          } },
        { "counted string runs past the end",
          [&] (auto& w) { w.classId().string ("Name").string ("Second").recordHead (1).uint32 (1000).raw ("abc"); } },
        { "first field of the block wrong",
          [&] (auto& w) { w.record ("Name", Tts1BlockWriter (valid).setUint32 (0, 304841)); } },
        { "field at offset 44 wrong",
          [&] (auto& w) { w.record ("Name", Tts1BlockWriter (valid).setUint32 (44, 304797)); } },
        { "block one byte short",
          [&] (auto& w) { w.record ("Name", valid).dropLast (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (findTts1Instances (projectOf (c.write)).empty());
    }

    // An empty memory block has no room for an identifier and yields nothing.
    EXPECT_TRUE (findTts1Instances ({}).empty());
}

TEST (Tts1ScanTest, RecordsAtTheLimitsAreAccepted)
{
    Tts1BlockWriter block;
    block.set (5000, 0x5A);     // an unread head byte, to see the block copied whole

    struct Case
    {
        const char* what;
        std::function<void (Tts1ProjectWriter&)> write;
        juce::String name;
    };

    // Sixty-four counted strings, the count accepted here, one fewer than the refused 65.
    const std::vector<std::string_view> sixtyFour (64, "counted");

    // 1023 characters plus the writer's terminator make length 1024, the accepted maximum. A raw
    // length of 1 holds one byte, which is dropped, so that name is empty just like length 0. The
    // code-page name maps 0xE9 to é.
    const Case cases[] =
    {
        { "block ends at the end of the file",
          [&] (auto& w) { w.padding (7).record ("Last", block); },                                  "Last" },
        { "name of length 1024",
          [&] (auto& w) { w.record (std::string (1023, 'n'), block).padding (3); },                 juce::String (std::string (1023, 'n')) },
        { "name of length 0",
          [&] (auto& w) { w.classId().uint32 (0).string ("Second").recordHead (0).block (block); }, "" },
        { "name of length 1",
          [&] (auto& w) { w.classId().uint32 (1).raw ("x").string ("Second").recordHead (0).block (block); }, "" },
        { "count of 64",
          [&] (auto& w) { w.record ("Many", block, sixtyFour); },                                   "Many" },
        { "name in a single-byte code page",
          [&] (auto& w) { w.record ("Caf\xE9", block); },                                           utf8 ("Caf\xC3\xA9") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto instances = findTts1Instances (projectOf (c.write));

        ASSERT_EQ (instances.size(), 1u);
        EXPECT_EQ (instances[0].name, c.name);
        // The whole block must equal the writer's bytes, including the byte at 5000.
        EXPECT_TRUE (instances[0].data == block.toMemoryBlock());
    }
}

TEST (Tts1ScanTest, FindsEveryRecordInFileOrder)
{
    // Names at offset 319 of part 0 feed the summary. Parts 1 and 2 have none, giving two empty
    // items.
    const auto first  = Tts1BlockWriter().setPartText (0, 319, "Piano");
    const auto second = Tts1BlockWriter().setPartText (0, 319, "Organ");

    const auto instances = findTts1Instances (projectOf ([&] (auto& w)
    {
        // Padding of uneven lengths before, between and after the records shows they are found at
        // any offset and returned in file order.
        w.padding (1000).record ("First", first).padding (333).record ("Second", second).padding (10);
    }));

    ASSERT_EQ (namesOf (instances), (std::vector<std::string> { "First", "Second" }));
    EXPECT_TRUE (instances[0].data == first.toMemoryBlock());
    EXPECT_TRUE (instances[1].data == second.toMemoryBlock());
    EXPECT_EQ (instances[0].summary, "Piano, , ");
    EXPECT_EQ (instances[1].summary, "Organ, , ");
}

TEST (Tts1ScanTest, DamagedRecordHidesNothingBehindIt)
{
    const Tts1BlockWriter valid;

    // Each damaged record claims bytes that hold the start of the valid one.
    struct Case
    {
        const char* what;
        std::function<void (Tts1ProjectWriter&)> writeDamaged;
    };

    // Each damaged head claims bytes where the next record begins. A name length of 1025 is
    // refused outright, a length of 200 would swallow the next identifier, and three announced
    // strings with only one written would read into it. Finding "Found" in every case shows that
    // the search resumes after the damaged identifier, not past what the record claimed.
    const Case cases[] =
    {
        { "name length above the limit",
          [] (auto& w) { w.classId().uint32 (1025); } },
        { "name whose length covers the next record",
          [] (auto& w) { w.classId().uint32 (200); } },
        { "counted strings run into the next record",
          [] (auto& w) { w.classId().string ("Damaged").string ("Second").recordHead (3).string ("a"); } },
        { "wrong inner size field",
          [&] (auto& w) { w.record ("Damaged", Tts1BlockWriter (valid).setUint32 (44, 0)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto instances = findTts1Instances (projectOf ([&] (auto& w)
        {
            // The leading padding keeps the damaged record away from offset 0.
            w.padding (10);
            c.writeDamaged (w);
            w.record ("Found", valid).padding (300);
        }));

        EXPECT_EQ (namesOf (instances), std::vector<std::string> { "Found" });
    }
}

TEST (Tts1ScanTest, RecordInsideAnotherBlockIsFound)
{
    // The search goes on one byte after each identifier, not behind the block,
    // so a record stored in the unread head bytes of another block counts.
    constexpr size_t innerStart = 100;
    // A complete record around a default block, serialised to bytes so it can be cut in two.
    const auto inner = Tts1ProjectWriter().record ("Inner", Tts1BlockWriter()).getBytes();
    // The number of inner-record bytes that fit between offset 100 and the end of the outer block.
    // The rest follows the outer record in the file.
    const auto insideOuter = Tts1BlockWriter::blockSize - innerStart;

    Tts1BlockWriter outer;
    // Stores the inner record's head and the first part of its block inside the outer block, from
    // offset 100.
    outer.setText (innerStart, viewOf (inner, 0, insideOuter));

    const auto instances = findTts1Instances (projectOf ([&] (auto& w)
    {
        // Appends the remainder so the inner record is complete in the file, straddling the end of
        // the outer block.
        w.record ("Outer", outer).raw (viewOf (inner, insideOuter, inner.size() - insideOuter));
    }));

    // The outer identifier comes first in the file, so Outer is listed before Inner.
    EXPECT_EQ (namesOf (instances), (std::vector<std::string> { "Outer", "Inner" }));
}

//==============================================================================
TEST (Tts1ScanTest, SummaryNamesTheFirstThreeParts)
{
    struct PartName
    {
        int bankMsb;
        std::string melodicName;    // at 319
        std::string drumName;       // at 1267
    };

    struct Case
    {
        const char* what;
        PartName parts[4];
        juce::String summary;
    };

    // The summary joins the names of parts 0 to 2 with ", " and ignores part 3. A part with
    // bankMsb 120 takes its name from offset 1267, and any other bank, 121 included, from 319.
    // Names are trimmed of surrounding spaces, limited to 12 bytes (so "ABCDEFGHIJKLM" loses its
    // M), cut at a 0 byte, and decoded one byte per character when not UTF-8.
    const Case cases[] =
    {
        { "drum names only for bank 120",
          { { 0, "  Piano 1   ", "Wrong" }, { 120, "Wrong", "Standard" }, { 121, " Strings", "Wrong" }, { 0, "Fourth", "" } },
          "Piano 1, Standard, Strings" },
        { "empty names stay empty items",
          { { 0, "", "" }, { 120, "Wrong", "" }, { 0, "", "" }, { 0, "Fourth", "" } },
          ", , " },
        { "names fill all 12 bytes, end at a 0 byte, or use a code page",
          { { 0, "ABCDEFGHIJKLM", "" }, { 0, std::string ("Ab\0Cd", 5), "" }, { 120, "", "Caf\xE9 Kit" }, { 0, "", "" } },
          utf8 ("ABCDEFGHIJKL, Ab, Caf\xC3\xA9 Kit") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Tts1BlockWriter block;

        for (int part = 0; part < 4; ++part)
        {
            const auto& p = c.parts[part];
            // Every part gets both name fields, so a summary that reads the wrong offset shows the
            // "Wrong" text.
            block.setPart (part, 2, p.bankMsb)
                 .setPartText (part, 319, p.melodicName)
                 .setPartText (part, 1267, p.drumName);
        }

        const auto instances = findTts1Instances (projectOf ([&] (auto& w) { w.record ("Name", block); }));

        ASSERT_EQ (instances.size(), 1u);
        EXPECT_EQ (instances[0].summary, c.summary);
    }
}
