#include "TestEventList.h"

#include "vst3/OrderedBlockMidi.h"

// JUCE's own reading of a host's event list, as its VST3 wrapper does it.
#include <juce_audio_processors/juce_audio_processors.h>
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3Common.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A block's events as the processor gets them from the VST3 layer: ordered
// by offset, list order at equal offsets, each read as JUCE's wrapper reads it.
using namespace Steinberg;

namespace
{
    using Bytes = std::vector<juce::uint8>;
    using Timed = std::pair<int, Bytes>;

    std::vector<Timed> contents (const juce::MidiBuffer& midi)
    {
        std::vector<Timed> result;

        for (const auto m : midi)
            result.emplace_back (m.samplePosition, Bytes (m.data, m.data + m.numBytes));

        return result;
    }

    Vst::Event legacy (int offset, int channel, int number, int value, int value2 = 0)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = { (uint8) number, (int8) channel, (int8) value, (int8) value2 };
        return e;
    }

    Vst::Event note (int offset, bool on, int channel, int pitch, float velocity)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;

        if (on)
            e.noteOn = { (int16) channel, (int16) pitch, 0.0f, velocity, 0, -1 };
        else
            e.noteOff = { (int16) channel, (int16) pitch, velocity, -1, 0.0f };

        return e;
    }

    Vst::Event data (int offset, const Bytes& bytes)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = Vst::Event::kDataEvent;
        e.data = { (uint32) bytes.size(), Vst::DataEvent::kMidiSysEx, bytes.data() };
        return e;
    }

    std::unique_ptr<OrderedBlockMidi> prepared (int maxSamplesPerBlock = 512)
    {
        auto ordered = std::make_unique<OrderedBlockMidi>();
        ordered->prepare (maxSamplesPerBlock);
        return ordered;
    }
}

TEST (OrderedBlockMidi, OrdersByOffsetKeepingListOrderAtEqualOffsets)
{
    // The parameters' messages (0, 0, 10) then the host's events: two runs,
    // merged. The same events listed in three runs are sorted instead; a
    // negative offset comes first, as JUCE keeps it.
    const auto a = legacy (0, 0, 7, 1), b = legacy (0, 0, 7, 2), c = legacy (10, 0, 7, 3);
    const auto n0 = note (-3, true, 1, 60, 1.0f), n1 = note (0, true, 1, 61, 1.0f), n2 = note (5, true, 1, 62, 1.0f),
               n3 = note (10, true, 1, 63, 1.0f), n4 = note (600, true, 1, 64, 1.0f);

    const std::vector<Timed> expected
    {
        { -3, { 0x91, 60, 127 } }, { 0, { 0xb0, 7, 1 } }, { 0, { 0xb0, 7, 2 } }, { 0, { 0x91, 61, 127 } },
        { 5, { 0x91, 62, 127 } }, { 10, { 0xb0, 7, 3 } }, { 10, { 0x91, 63, 127 } }, { 600, { 0x91, 64, 127 } },
    };

    struct Case { const char* what; std::vector<Vst::Event> events; };
    const Case cases[] =
    {
        { "in order",      { n0, a, b, n1, n2, c, n3, n4 } },
        { "two runs",      { a, b, c, n0, n1, n2, n3, n4 } },
        { "three runs",    { a, b, n1, n4, c, n0, n2, n3 } },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        TestEventList list;
        list.events = k.events;

        const auto ordered = prepared();
        const auto* midi = ordered->build (&list);
        ASSERT_NE (midi, nullptr);
        EXPECT_EQ (contents (*midi), expected);

        // Written straight into JUCE's storage, byte for byte as JUCE's own
        // insertion lays it out.
        juce::MidiBuffer byJuce;

        for (const auto& [time, bytes] : expected)
            byJuce.addEvent (bytes.data(), (int) bytes.size(), time);

        EXPECT_TRUE (midi->data == byJuce.data);
    }
}

TEST (OrderedBlockMidi, ReadsEveryEventAsJucesWrapperDoes)
{
    // Each event alone, then all of them in one list, against the buffer
    // JUCE's wrapper builds from the same list.
    const Bytes sysex { 0x7e, 0x7f, 0x09, 0x01 }, sysexWithEnd { 0x41, 0x10, 0xf7, 0x55 }, tooLong (70000, 0x11),
                justFits (65000, 0x12);

    // Bytes, but none of them (JUCE copies from the pointer whatever the size).
    auto empty = data (7, sysex);
    empty.data.size = 0;

    Vst::Event poly {};
    poly.sampleOffset = 2;
    poly.type = Vst::Event::kPolyPressureEvent;
    poly.polyPressure = { 5, 61, 1.0f, -1 };

    Vst::Event expression {};
    expression.type = Vst::Event::kNoteExpressionValueEvent;

    struct Case { const char* what; Vst::Event event; };
    const Case cases[] =
    {
        { "note-on, velocity rounded",               note (3, true, 2, 64, 0.5f) },
        { "note-on, velocity 1/254",                 note (3, true, 2, 64, 1.0f / 254.0f) },
        { "note-off, velocity kept",                 note (3, false, 2, 64, 0.25f) },
        { "note-off, velocity 0",                    note (3, false, 2, 64, 0.0f) },
        { "channel and key clamped",                 note (0, true, 20, 200, 2.0f) },
        { "negative channel, key and velocity",      note (0, true, -1, -5, -1.0f) },
        { "poly pressure",                           poly },
        { "controller",                              legacy (1, 3, 74, 99) },
        { "controller, value clamped",               legacy (1, 3, 74, -5) },
        { "controller 127, channel 15",              legacy (1, 15, 127, 127) },
        { "channel pressure",                        legacy (1, 3, Vst::kAfterTouch, 90) },
        { "pitch bend, both halves",                 legacy (1, 3, Vst::kPitchBend, 0x12, 0x40) },
        { "pitch bend, halves over 7 bits",          legacy (1, 3, Vst::kPitchBend, -1, -1) },
        { "program change",                          legacy (1, 3, Vst::kCtrlProgramChange, 4) },
        { "poly pressure as legacy event",           legacy (1, 3, Vst::kCtrlPolyPressure, 60, 70) },
        { "quarter frame",                           legacy (1, 3, Vst::kCtrlQuarterFrame, 5) },
        { "unknown legacy number",                   legacy (1, 3, 200, 5) },
        { "system exclusive",                        data (7, sysex) },
        { "system exclusive cut at its 0xF7",        data (7, sysexWithEnd) },
        { "system exclusive of no bytes",            empty },
        { "system exclusive of 65,000 bytes",        data (7, justFits) },
        { "system exclusive beyond 64 kB",           data (7, tooLong) },
        { "note expression",                         expression },
    };

    TestEventList all;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestEventList list;
        list.events = { c.event };
        all.events.push_back (c.event);

        juce::MidiBuffer byJuce;
        juce::MidiEventList::toMidiBuffer (byJuce, list);

        const auto ordered = prepared();
        const auto* midi = ordered->build (&list);
        ASSERT_NE (midi, nullptr);
        EXPECT_EQ (contents (*midi), contents (byJuce));
        EXPECT_TRUE (midi->data == byJuce.data);
    }

    juce::MidiBuffer byJuce;
    juce::MidiEventList::toMidiBuffer (byJuce, all);

    const auto ordered = prepared();
    const auto* midi = ordered->build (&all);
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (contents (*midi), contents (byJuce));
    EXPECT_TRUE (midi->data == byJuce.data);
}

TEST (OrderedBlockMidi, ABlockBeyondItsStoragePlaysTheFirstEventsOfItsList)
{
    // Events past the storage are not read (the parameters' messages lead
    // the list, so they always play); system exclusive data past the byte
    // storage is dropped, while shorter events behind it still play.
    TestEventList tooMany, tooLarge, fits;
    const auto ordered = prepared (512);
    const auto capacity = ordered->getEventCapacity();

    for (int i = 0; i < capacity + 10; ++i)
        tooMany.events.push_back (legacy (511 - i % 512, 0, 1, i < capacity ? 1 : 2));

    const Bytes block (60000, 0x22);

    for (int i = 0; i < 4; ++i)
        tooLarge.events.push_back (data (0, block));

    tooLarge.events.push_back (note (1, true, 0, 60, 1.0f));
    fits.events = { note (0, true, 0, 60, 1.0f) };

    const auto* midi = ordered->build (&tooMany);
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getNumEvents(), capacity);

    for (const auto m : *midi)
        ASSERT_EQ (m.data[2], 1) << "an event from beyond the storage";

    midi = ordered->build (&tooLarge);
    ASSERT_NE (midi, nullptr);
    const auto played = contents (*midi);
    ASSERT_GE (played.size(), 2u);
    EXPECT_LT (played.size(), tooLarge.events.size());
    EXPECT_EQ (played.front().second.size(), block.size() + 2);
    EXPECT_EQ (played.back(), (Timed { 1, { 0x90, 60, 127 } }));

    ASSERT_NE (ordered->build (&fits), nullptr);
    EXPECT_EQ (ordered->build (&fits)->getNumEvents(), 1);
    EXPECT_NE (ordered->build (nullptr), nullptr);

    OrderedBlockMidi unprepared;
    EXPECT_EQ (unprepared.build (&fits), nullptr);
}

namespace
{
    /** Every slice played at no length, as the processor receives them. */
    struct SliceRecorder final  : public DirectHostMidi
    {
        void playAtNoLength (const juce::MidiBuffer& midi) noexcept override
        {
            ++slices;
            largestSlice = std::max (largestSlice, (int) midi.data.size());

            for (const auto m : midi)
                played.emplace_back (m.samplePosition, Bytes (m.data, m.data + m.numBytes));
        }

        int slices = 0, largestSlice = 0;
        std::vector<Timed> played;
    };
}

TEST (OrderedBlockMidi, PlaysAListOfAnySizeInSlicesInTimeOrder)
{
    // The storage for 512 samples (16,384 events and 64 kB of system
    // exclusive data): lists many times that size, in order, in two runs (the parameters'
    // messages, then the host's events), in no order, and with system
    // exclusive data beyond 64 kB. Every event plays, in the order an
    // ordinary block would play it, in slices that each fit the storage,
    // and again in the next call.
    const Bytes large (30000, 0x22);

    struct Case
    {
        const char* what;
        int numEvents;
        std::function<Vst::Event (int)> make;
        bool inTimeOrder;           // else ordered run by run of the storage's size
    };

    const Case cases[] =
    {
        { "100,000 in order",               100000, [] (int i) { return legacy (i / 10, i % 16, 7, i % 128); },                       true },
        { "two runs of 50,000",             100000, [] (int i) { return i < 50000 ? legacy (i, 0, 1, i % 128)
                                                                                  : note (i - 50000, true, 1, i % 128, 0.5f); },      true },
        { "in no order",                    40000,  [] (int i) { return legacy ((i * 7919) % 1000, 0, 1, i % 128); },                false },
        { "ten system exclusive messages of 30 kB", 20, [&large] (int i) { return i % 2 == 0 ? data (0, large) : legacy (0, 0, 7, i); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestEventList list;

        for (int i = 0; i < c.numEvents; ++i)
            list.events.push_back (c.make (i));

        // The same events, one by one, as an ordinary block reads them.
        std::vector<std::pair<std::pair<int, int>, Bytes>> expected;
        const auto single = prepared();

        for (int i = 0; i < c.numEvents; ++i)
        {
            TestEventList one;
            one.events = { list.events[(size_t) i] };
            const auto read = contents (*single->build (&one));
            ASSERT_EQ (read.size(), 1u);
            const auto run = c.inTimeOrder ? 0 : i / 16384;
            expected.push_back ({ { run, read.front().first }, read.front().second });
        }

        std::stable_sort (expected.begin(), expected.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        // Twice: a call starts with the whole storage free.
        const auto ordered = prepared();
        SliceRecorder recorder;
        ordered->playInSlices (&list, recorder);
        ordered->playInSlices (&list, recorder);

        ASSERT_EQ (recorder.played.size(), 2 * expected.size());

        for (size_t i = 0; i < recorder.played.size(); ++i)
        {
            const auto& e = expected[i % expected.size()];
            ASSERT_EQ (recorder.played[i], (Timed { e.first.second, e.second })) << "event " << i;
        }

        EXPECT_GT (recorder.slices, 1);
        EXPECT_LE (recorder.largestSlice, 16384 * 9 + 65536);
    }

    // No list: one empty slice, so that the call still plays a block.
    const auto ordered = prepared();
    SliceRecorder recorder;
    ordered->playInSlices (nullptr, recorder);
    EXPECT_EQ (recorder.slices, 1);
    EXPECT_TRUE (recorder.played.empty());
}
