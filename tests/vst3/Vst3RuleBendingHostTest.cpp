#include "TestEventList.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "plugin/DirectHostMidi.h"
#include "vst3/KeptHostEvents.h"
#include "support/SignalMeasures.h"
#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

// Hosts that bend the VST3 rules, through the built bundle: flush calls with
// events, blocks longer than announced, missing buffers, events JUCE cannot
// take, and the processor's private MIDI input reached from outside.
using namespace Steinberg;

namespace
{
    constexpr int key = 60;
    constexpr int numBuses = 4;

    Vst::Event noteEvent (bool on, int channel, int pitch, int offset)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;

        if (on)
            e.noteOn = { (int16) channel, (int16) pitch, 0.0f, 0.8f, 0, -1 };
        else
            e.noteOff = { (int16) channel, (int16) pitch, 0.0f, -1, 0.0f };

        return e;
    }

    Vst::Event dataEvent (const uint8* bytes, uint32 size, int offset = 0)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = Vst::Event::kDataEvent;
        e.data = { size, Vst::DataEvent::kMidiSysEx, bytes };
        return e;
    }

    /** Output 1's level from 0.8 s to 1.0 s after the instance's output so far. */
    double levelAfterASecond (Vst3Instance& instance)
    {
        const auto from = instance.output.size() + (size_t) (0.8 * instance.sampleRate);
        const auto length = (int) (0.2 * instance.sampleRate);
        instance.processUntil ((int) from + length);
        return SignalMeasures::rms (instance.output.data() + from, length);
    }

    constexpr double sounding = 0.01, silent = 0.002;

    /** Host output buffers of any length, filled with a mark that no block
        may leave behind: what the plug-in writes shows. */
    struct MarkedOutputs
    {
        static constexpr float mark = 1234.5f;

        explicit MarkedOutputs (int numSamples)
            : channels (2 * numBuses, std::vector<float> ((size_t) std::max (numSamples, 1), mark))
        {
            for (auto& c : channels)
                pointers.push_back (c.data());

            for (int b = 0; b < numBuses; ++b)
            {
                buses[(size_t) b].numChannels = 2;
                buses[(size_t) b].channelBuffers32 = pointers.data() + 2 * b;
            }
        }

        bool untouched() const
        {
            return std::all_of (channels.begin(), channels.end(), [] (const auto& c)
                                { return std::all_of (c.begin(), c.end(), [] (float s) { return s == mark; }); });
        }

        Vst::ProcessData data (int numSamples, Vst::IEventList* events = nullptr)
        {
            Vst::ProcessData d;
            d.processMode = Vst::kRealtime;
            d.symbolicSampleSize = Vst::kSample32;
            d.numSamples = numSamples;
            d.numOutputs = numBuses;
            d.outputs = buses.data();
            d.inputEvents = events;
            return d;
        }

        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
        std::array<Vst::AudioBusBuffers, numBuses> buses {};
    };
}

//==============================================================================
TEST (Vst3FlushCall, ItsEventsPlayInTheNextBlockInTheirOrder)
{
    // Hosts flush with a call of no samples and no buses; JUCE renders
    // nothing there.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        bool heldBefore;
        std::vector<std::vector<Vst::Event>> flushes;
        double expected;
    };

    const Case cases[] =
    {
        { "a note-off ends the held note",           true,  { { noteEvent (false, 0, key, 0) } },                                    silent },
        { "a note-on starts a note",                 false, { { noteEvent (true, 0, key, 0) } },                                     sounding },
        { "note-on, then its note-off",              false, { { noteEvent (true, 0, key, 0), noteEvent (false, 0, key, 0) } },       silent },
        { "note-off, then a new note-on",            true,  { { noteEvent (false, 0, key, 0), noteEvent (true, 0, key, 0) } },       sounding },
        { "note-on, its note-off in a later flush",  false, { { noteEvent (true, 0, key, 0) }, { noteEvent (false, 0, key, 0) } },   silent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing());

        if (c.heldBefore)
        {
            TestEventList held;
            held.noteOn (0, key, 0);
            instance.process (instance.maxBlockSize, nullptr, &held);
            instance.processUntil ((int) (0.2 * instance.sampleRate));
        }

        for (const auto& events : c.flushes)
        {
            TestEventList list;
            list.events = events;
            EXPECT_EQ (instance.flush (nullptr, &list), kResultTrue);
        }

        const auto level = levelAfterASecond (instance);

        if (c.expected == silent)
            EXPECT_LT (level, silent);
        else
            EXPECT_GT (level, sounding);
    }
}

TEST (Vst3FlushCall, KeptEventsCarryTheirOwnBytesWithinTheirBounds)
{
    // The host may reuse its list and its bytes once the call returns.
    // Beyond the bounds later events are dropped, as are data events
    // without bytes; the next flush after a played block starts afresh.
    KeptHostEvents kept;
    std::vector<uint8> sysex { 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    const std::vector<uint8> large (KeptHostEvents::dataBytes - 4, 0x22);

    TestEventList first;
    first.events = { noteEvent (true, 3, 64, 200), dataEvent (sysex.data(), (uint32) sysex.size(), 9), dataEvent (nullptr, 4),
                     dataEvent (large.data(), (uint32) large.size()) };
    kept.keep (&first);
    std::fill (sysex.begin(), sysex.end(), (uint8) 0);

    TestEventList block;
    block.noteOn (5, 70, 100);
    auto* list = kept.withBlock (&block);
    ASSERT_EQ (list->getEventCount(), 3);

    Vst::Event e {};
    ASSERT_EQ (list->getEvent (0, e), kResultOk);
    EXPECT_EQ (e.type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ (e.sampleOffset, 0);
    EXPECT_EQ (e.noteOn.pitch, 64);

    ASSERT_EQ (list->getEvent (1, e), kResultOk);
    ASSERT_EQ (e.type, Vst::Event::kDataEvent);
    EXPECT_EQ (std::vector<uint8> (e.data.bytes, e.data.bytes + e.data.size), (std::vector<uint8> { 0x7e, 0x7f, 0x09, 0x01, 0xf7 }));

    ASSERT_EQ (list->getEvent (2, e), kResultOk);
    EXPECT_EQ (e.sampleOffset, 100);
    EXPECT_EQ (e.noteOn.pitch, 70);

    // Handed over: the next block has only its own; a large message fits
    // again in the next flush.
    EXPECT_EQ (kept.withBlock (&block), &block);

    TestEventList many;

    for (int i = 0; i < KeptHostEvents::capacity + 5; ++i)
        many.events.push_back (i == 0 ? dataEvent (large.data(), (uint32) large.size()) : noteEvent (true, 0, i % 128, 0));

    kept.keep (&many);
    EXPECT_EQ (kept.getNumKept(), KeptHostEvents::capacity);

    kept.discardKept();
    EXPECT_EQ (kept.withBlock (nullptr), nullptr);
}

//==============================================================================
TEST (Vst3UnannouncedBlocks, AreRefusedWithoutWritingAndTheirEventsStillPlay)
{
    // Set up for 512 samples: longer blocks, negative sizes and missing
    // buffers are refused and write nothing; the block's note-off ends the
    // held note in the next block that plays.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        int numSamples;
        std::function<void (Vst::ProcessData&)> bend;
    };

    const Case cases[] =
    {
        { "1024 samples",                        1024,  {} },
        { "4096 samples",                        4096,  {} },
        { "32768 samples",                       32768, {} },
        { "-1 samples",                          -1,    {} },
        { "no output buffers for 4 buses",       512,   [] (Vst::ProcessData& d) { d.outputs = nullptr; } },
        { "no input buffers for 1 bus",          512,   [] (Vst::ProcessData& d) { d.numInputs = 1; d.inputs = nullptr; } },
        { "a negative bus count",                512,   [] (Vst::ProcessData& d) { d.numOutputs = -1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        TestEventList held, release;
        held.noteOn (0, key, 0);
        release.events = { noteEvent (false, 0, key, 100) };
        instance.process (512, nullptr, &held);
        instance.processUntil ((int) (0.2 * instance.sampleRate));

        MarkedOutputs outputs (std::max (c.numSamples, 512));
        auto data = outputs.data (c.numSamples, &release);

        if (c.bend)
            c.bend (data);

        EXPECT_EQ (instance.processor->process (data), kInvalidArgument);
        EXPECT_TRUE (outputs.untouched());

        EXPECT_EQ (instance.process (512), kResultTrue);
        EXPECT_LT (levelAfterASecond (instance), silent);
    }
}

TEST (Vst3UnannouncedBlocks, ASetupWithoutAPositiveMaximumIsRefused)
{
    // Refused, the earlier setup stands: 512-sample blocks still play.
    const TestProductFolder product;

    for (const auto maximum : { 0, -512 })
    {
        SCOPED_TRACE (maximum);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        instance.processor->setProcessing (false);
        instance.component->setActive (false);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximum, 48000.0 };
        EXPECT_EQ (instance.processor->setupProcessing (setup), kInvalidArgument);

        instance.component->setActive (true);
        instance.processor->setProcessing (true);

        TestEventList held;
        held.noteOn (0, key, 0);
        EXPECT_EQ (instance.process (512, nullptr, &held), kResultTrue);
        EXPECT_GT (levelAfterASecond (instance), sounding);
    }
}

//==============================================================================
TEST (Vst3EventsJuceCannotTake, AreDroppedOnEveryPathAndTheRestPlays)
{
    // A data event without bytes, and system exclusive messages whose size
    // JUCE's MIDI buffer cannot step over (65,528 and 65,533 data bytes),
    // before setupProcessing (JUCE reads the list), in a flush call and in a
    // block one event over the ordered storage. The note-on beside them plays.
    const TestProductFolder product;
    const std::vector<uint8> zeroStep (65528, 0x11), shortStep (65533, 0x11);

    const Vst::Event badEvents[] { dataEvent (nullptr, 8), dataEvent (zeroStep.data(), (uint32) zeroStep.size()),
                                   dataEvent (shortStep.data(), (uint32) shortStep.size()) };

    enum class Path { beforeSetup, flush, overTheBound };

    for (const auto path : { Path::beforeSetup, Path::flush, Path::overTheBound })
    {
        for (size_t b = 0; b < std::size (badEvents); ++b)
        {
            SCOPED_TRACE ("path " + std::to_string ((int) path) + ", event " + std::to_string (b));
            Vst3Instance instance;

            TestEventList list;
            list.events = { noteEvent (true, 0, key, 0), badEvents[b] };

            if (path == Path::beforeSetup)
            {
                for (int32 bus = 0; bus < numBuses; ++bus)
                    instance.component->activateBus (Vst::kAudio, Vst::kOutput, bus, true);

                instance.component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
                ASSERT_EQ (instance.component->setActive (true), kResultOk);

                MarkedOutputs outputs (512);
                auto data = outputs.data (512, &list);
                EXPECT_EQ (instance.processor->process (data), kResultTrue);
                EXPECT_GT (SignalMeasures::rms (outputs.channels[0].data() + 256, 256), sounding);
                instance.component->setActive (false);
                continue;
            }

            ASSERT_TRUE (instance.startProcessing (48000.0, 512));

            if (path == Path::flush)
            {
                EXPECT_EQ (instance.flush (nullptr, &list), kResultTrue);
                EXPECT_EQ (instance.process (512), kResultTrue);
            }
            else
            {
                // Past the storage (32 events a sample of 512) by one.
                while (list.events.size() < 32 * 512 + 1)
                    list.events.push_back (noteEvent (false, 1, 30 + (int) (list.events.size() % 60), 511));

                EXPECT_EQ (instance.process (512, nullptr, &list), kResultTrue);
            }

            EXPECT_GT (levelAfterASecond (instance), sounding);
        }
    }
}

namespace
{
    /** Before setupProcessing: one block whose list holds a system exclusive
        message of this size and, behind it, a note at sample 256. Exits 0
        when the note plays; stops the process after a minute. */
    [[noreturn]] void playANoteBehindASystemExclusiveAndExit (uint32 dataBytes)
    {
        std::signal (SIGALRM, [] (int)
        {
            constexpr char message[] = "the block did not end within a minute\n";
            [[maybe_unused]] const auto written = write (STDERR_FILENO, message, sizeof (message) - 1);
            std::_Exit (2);
        });

        alarm (60);

        const TestProductFolder product;
        Vst3Instance instance;
        const std::vector<uint8> message (dataBytes, 0x11);

        TestEventList list;
        list.events = { dataEvent (message.data(), dataBytes), noteEvent (true, 0, key, 256) };

        for (int32 bus = 0; bus < numBuses; ++bus)
            instance.component->activateBus (Vst::kAudio, Vst::kOutput, bus, true);

        instance.component->activateBus (Vst::kEvent, Vst::kInput, 0, true);

        if (instance.component->setActive (true) != kResultOk)
        {
            std::fputs ("the component does not start\n", stderr);
            std::_Exit (1);
        }

        MarkedOutputs outputs (512);
        auto data = outputs.data (512, &list);

        if (instance.processor->process (data) != kResultTrue
             || SignalMeasures::rms (outputs.channels[0].data() + 384, 128) <= sounding)
        {
            std::fputs ("the note behind it did not play\n", stderr);
            std::_Exit (1);
        }

        std::_Exit (0);
    }
}

TEST (Vst3EventsJuceCannotTake, ASystemExclusiveFirstInTheListLeavesTheNoteBehindItPlaying)
{
    // Before setupProcessing JUCE's wrapper reads the host's list itself and
    // places each event by walking its buffer from the start: behind a
    // system exclusive message of 65,528 data bytes that walk steps 0 bytes
    // and never ends; of 65,533 it steps a few bytes into the message. Such
    // a message first in the list and a note behind it: the block plays the
    // note. Each case runs in a child process, which a walk that never ends
    // cannot hold up; it starts afresh, not as a copy of this process and
    // its threads.
    const auto style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const uint32 dataBytes : { 65528u, 65533u })
    {
        SCOPED_TRACE (std::to_string (dataBytes) + " data bytes");
        EXPECT_EXIT (playANoteBehindASystemExclusiveAndExit (dataBytes), testing::ExitedWithCode (0), "");
    }

    GTEST_FLAG_SET (death_test_style, style);
}

//==============================================================================
TEST (Vst3DirectHostMidi, IsAnInterfaceOfItsOwnAndCarriesEveryPlayedBlock)
{
    // Reached through JUCE's own component, as any caller could, it is a
    // VST3 interface: references may be added and released (the count does
    // nothing, it lives in the processor). Every block played takes the
    // ordered path through it; a flush call plays none.
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    void* juceComponent = nullptr;
    ASSERT_EQ (instance.component->queryInterface (Vst3Ids::componentClassId, &juceComponent), kResultOk);
    const IPtr<FUnknown> juce (static_cast<Vst::IComponent*> (juceComponent), false);

    void* found = nullptr;
    ASSERT_EQ (juce->queryInterface (DirectHostMidi::iid, &found), kResultOk);
    auto* direct = static_cast<FUnknown*> (found);
    ASSERT_NE (direct, nullptr);

    void* again = nullptr;
    EXPECT_EQ (direct->queryInterface (FUnknown::iid, &again), kResultOk);
    EXPECT_EQ (again, found);
    EXPECT_EQ (direct->queryInterface (Vst::IComponent::iid, &again), kNoInterface);

    for (int i = 0; i < 4; ++i)
    {
        direct->addRef();
        direct->release();
        direct->release();
    }

    auto* midi = static_cast<DirectHostMidi*> (direct);
    const auto before = midi->getNumSuppliedBlocks();

    TestEventList notes;
    notes.noteOn (0, key, 10);
    TestParameterChanges changes;
    changes.queue (instance.emulationParameter (0, 7)).point (5, 0.5);

    EXPECT_EQ (instance.process (512, &changes, &notes), kResultTrue);
    EXPECT_EQ (instance.process (512, nullptr, &notes), kResultTrue);
    EXPECT_EQ (instance.process (512), kResultTrue);
    EXPECT_EQ (instance.flush (nullptr, &notes), kResultTrue);
    EXPECT_EQ (midi->getNumSuppliedBlocks(), before + 3);

    EXPECT_GT (SignalMeasures::rms (instance.output.data() + 512, 1024), 0.0);
}
