#include "TestEventList.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "plugin/DirectHostMidi.h"
#include "support/SignalMeasures.h"
#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <array>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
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
                buses[(size_t) b].silenceFlags = garbageFlags;
            }
        }

        bool untouched() const
        {
            return std::all_of (channels.begin(), channels.end(), [] (const auto& c)
                                { return std::all_of (c.begin(), c.end(), [] (float s) { return s == mark; }); })
                && std::all_of (buses.begin(), buses.end(), [] (const auto& b) { return b.silenceFlags == garbageFlags; });
        }

        /** Every channel silent for numSamples, and flagged so; the mark beyond. */
        bool silencedFor (int numSamples) const
        {
            return std::all_of (channels.begin(), channels.end(), [numSamples] (const auto& c)
                                {
                                    return std::all_of (c.begin(), c.begin() + numSamples, [] (float s) { return s == 0.0f; })
                                        && std::all_of (c.begin() + numSamples, c.end(), [] (float s) { return s == mark; });
                                })
                && std::all_of (buses.begin(), buses.end(), [] (const auto& b) { return b.silenceFlags == 3; });
        }

        static constexpr uint64 garbageFlags = 0xdeadbeef00000000ull;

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
TEST (Vst3FlushCall, ItsEventsPlayAtOnceInTheirOrder)
{
    // Hosts flush with a call of no samples and no buses; JUCE renders
    // nothing there and drops what it read.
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

//==============================================================================
TEST (Vst3UnannouncedBlocks, AreRefusedInSilenceAndTheirEventsStillPlay)
{
    // Set up for 512 samples: longer blocks, negative sizes and missing
    // buffers are refused. A host may play its buffers whatever the answer:
    // every output channel it passed holds silence for the block's length,
    // flagged so, and nothing else is written. The block's note-off ends the
    // held note in the next block that plays.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        int numSamples;
        std::function<void (Vst::ProcessData&)> bend;
        bool silenced;
    };

    const Case cases[] =
    {
        { "1024 samples",                        1024,  {},                                                                     true },
        { "4096 samples",                        4096,  {},                                                                     true },
        { "32768 samples",                       32768, {},                                                                     true },
        { "-1 samples",                          -1,    {},                                                                     false },
        { "no output buffers for 4 buses",       512,   [] (Vst::ProcessData& d) { d.outputs = nullptr; },                      false },
        { "no input buffers for 1 bus",          512,   [] (Vst::ProcessData& d) { d.numInputs = 1; d.inputs = nullptr; },      true },
        { "a negative bus count",                512,   [] (Vst::ProcessData& d) { d.numOutputs = -1; },                        false },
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

        if (c.silenced)
            EXPECT_TRUE (outputs.silencedFor (c.numSamples));
        else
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
    // JUCE's wrapper, reading a host's list itself, places each event by
    // walking its buffer from the start: behind a system exclusive message
    // of 65,528 data bytes that walk steps 0 bytes and never ends; of 65,533
    // it steps a few bytes into the message. Such a message first in the
    // list and a note behind it, before any setupProcessing: the block plays
    // the note. Each case runs in a child process, which a walk that never ends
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
    // ordered path through it; a flush call plays one of no length.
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
    EXPECT_EQ (midi->getNumSuppliedBlocks(), before + 4);

    EXPECT_GT (SignalMeasures::rms (instance.output.data() + 512, 1024), 0.0);
}

//==============================================================================
namespace
{
    Vst::Event controllerEvent (int channel, int number, int value, int offset = 0)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        e.type = Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = { (uint8) number, (int8) channel, (int8) value, 0 };
        return e;
    }

    /** Points of a channel's controller, one queue each, in the order given. */
    void addControllerPoints (Vst3Instance& instance, TestParameterChanges& changes, int channel, int number,
                              std::initializer_list<int> values)
    {
        auto& queue = changes.queue (instance.emulationParameter (channel, number));

        for (const auto v : values)
            queue.point (0, v / 127.0);
    }

    void holdKey (Vst3Instance& instance)
    {
        TestEventList held;
        held.noteOn (0, key, 0);
        instance.process (instance.maxBlockSize, nullptr, &held);
        instance.processUntil ((int) (0.2 * instance.sampleRate));
    }

    /** setProcessing and setActive off and on again, as hosts stop a plug-in;
        with a new setupProcessing in between when a block size is given. */
    void stopAndStart (Vst3Instance& instance, int newBlockSize = 0)
    {
        instance.processor->setProcessing (false);
        EXPECT_EQ (instance.component->setActive (false), kResultOk);

        if (newBlockSize > 0)
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, newBlockSize, instance.sampleRate };
            EXPECT_EQ (instance.processor->setupProcessing (setup), kResultOk);
            instance.maxBlockSize = newBlockSize;
        }

        EXPECT_EQ (instance.component->setActive (true), kResultOk);
        instance.processor->setProcessing (true);
    }

    Vst::ParamID programOf (int channel)     { return Vst3Ids::programChangeParamBase + (Vst::ParamID) channel; }
}

TEST (Vst3Deactivation, EndsEveryVoiceAndLosesNoNoteOffOfAFlushCall)
{
    // A held note; then, before the next block, a stop of the plug-in. No
    // voice outlives it, whatever the flush call before it held; a state
    // restored in between ends the note too.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        bool noteOffFlushed;
        std::function<void (Vst3Instance&, const std::vector<char>&)> between;
    };

    const Case cases[] =
    {
        { "note-off flushed, deactivated",                    true,  [] (Vst3Instance& i, const auto&) { stopAndStart (i); } },
        { "note-off flushed, a new block size set up",        true,  [] (Vst3Instance& i, const auto&) { stopAndStart (i, 256); } },
        { "no note-off, deactivated",                         false, [] (Vst3Instance& i, const auto&) { stopAndStart (i); } },
        { "note-off flushed, a state restored",               true,  [] (Vst3Instance& i, const auto& saved) { EXPECT_EQ (i.restore (saved), kResultOk); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));
        const auto saved = instance.componentState();
        holdKey (instance);

        if (c.noteOffFlushed)
        {
            TestEventList release;
            release.events = { noteEvent (false, 0, key, 0) };
            EXPECT_EQ (instance.flush (nullptr, &release), kResultTrue);
        }

        c.between (instance, saved);
        EXPECT_LT (levelAfterASecond (instance), silent);
    }
}

TEST (Vst3Deactivation, LeavesNoReverbOrChorusOfTheRunForTheNext)
{
    // A held key with the part's default sends, then a stop of the plug-in
    // at the same rate: the next run starts in silence, not with the tail
    // that the output effects still held.
    const TestProductFolder product;

    for (const int blockSize : { 100, 512 })
    {
        SCOPED_TRACE (blockSize);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, blockSize));
        holdKey (instance);
        ASSERT_GT (SignalMeasures::rms (instance.output.data() + instance.output.size() - (size_t) blockSize, blockSize),
                   sounding);

        stopAndStart (instance);

        const auto from = instance.output.size();
        const auto length = (int) (0.2 * instance.sampleRate);
        instance.processUntil ((int) from + length);

        float peak = 0.0f;

        for (auto i = from; i < from + (size_t) length; ++i)
            peak = std::max (peak, std::abs (instance.output[i]));

        EXPECT_LT (peak, 1.0e-4f);
    }
}

TEST (Vst3Deactivation, KeepsTheLevelAndProgramOfAFlushCall)
{
    // Part 3's level and program through their parameters in a flush call,
    // then a stop of the plug-in; also where the host never called
    // setupProcessing.
    const TestProductFolder product;

    for (const auto setUp : { true, false })
    {
        SCOPED_TRACE (setUp ? "set up" : "never set up");
        Vst3Instance instance;

        if (setUp)
        {
            ASSERT_TRUE (instance.startProcessing (48000.0, 512));
        }
        else
        {
            for (int32 bus = 0; bus < numBuses; ++bus)
                instance.component->activateBus (Vst::kAudio, Vst::kOutput, bus, true);

            instance.component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
            ASSERT_EQ (instance.component->setActive (true), kResultOk);
        }

        TestParameterChanges flushed;
        addControllerPoints (instance, flushed, 2, 7, { 20 });
        flushed.queue (programOf (2)).point (0, 40.0 / 127.0);
        EXPECT_EQ (instance.flush (&flushed), kResultTrue);

        EXPECT_EQ (instance.component->setActive (false), kResultOk);
        EXPECT_EQ (instance.component->setActive (true), kResultOk);

        const auto state = instance.synthState();
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (state->parts[2].level, 20);
        EXPECT_EQ (state->parts[2].program, 40);
        instance.component->setActive (false);
    }
}

//==============================================================================
TEST (Vst3FlushCall, ItsEventsComeBeforeTheNextBlocksParameterMessages)
{
    // The next block presses the sustain pedal at sample 0 through its
    // MIDI-controller parameter: the note-off, older, comes first and ends
    // the note.
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));
    holdKey (instance);

    TestEventList release;
    release.events = { noteEvent (false, 0, key, 0) };
    EXPECT_EQ (instance.flush (nullptr, &release), kResultTrue);

    TestParameterChanges pedal;
    addControllerPoints (instance, pedal, 0, 64, { 127 });
    EXPECT_EQ (instance.process (instance.maxBlockSize, &pedal), kResultTrue);
    EXPECT_LT (levelAfterASecond (instance), silent);
}

TEST (Vst3FlushCall, NoNoteOffIsDroppedForRoom)
{
    // Flush calls with 9,000 controller events before the note-off, as one
    // call or nine; controller values that later ones replace, and data
    // entries that nothing replaces (each reads the other half). Then a
    // block of the smallest and of a large size.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        int blockSize, numCalls;
        std::function<Vst::Event (int)> flood;
    };

    const auto modulation = [] (int i) { return controllerEvent (0, 1, i % 128); };
    const auto dataEntries = [] (int i) { return controllerEvent (2, i % 2 == 0 ? 6 : 38, i % 128); };

    const Case cases[] =
    {
        { "modulation values, 1024 frames",            1024, 1, modulation },
        { "modulation values, 256 frames",             256,  1, modulation },
        { "modulation values in nine calls",           512,  9, modulation },
        { "data entries, 1024 frames",                 1024, 1, dataEntries },
        { "data entries in nine calls, 64 frames",     64,   9, dataEntries },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, c.blockSize));
        holdKey (instance);

        for (int call = 0; call < c.numCalls; ++call)
        {
            TestEventList flushed;

            for (int i = 0; i < 9000 / c.numCalls; ++i)
                flushed.events.push_back (c.flood (i));

            if (call == c.numCalls - 1)
                flushed.events.push_back (noteEvent (false, 0, key, 0));

            EXPECT_EQ (instance.flush (nullptr, &flushed), kResultTrue);
        }

        EXPECT_LT (levelAfterASecond (instance), silent);
    }
}

TEST (Vst3FlushCall, ItsEventsLeaveTheNextBlockItsWholeRoom)
{
    // 8,192 data entries flushed, then a block of the smallest size whose
    // own note-off sits at sample 100: it is read and ends the note.
    const TestProductFolder product;

    for (const auto blockSize : { 256, 64 })
    {
        SCOPED_TRACE (blockSize);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, blockSize));
        holdKey (instance);

        TestEventList flushed;

        for (int i = 0; i < 8192; ++i)
            flushed.events.push_back (controllerEvent (2, i % 2 == 0 ? 6 : 38, i % 128));

        EXPECT_EQ (instance.flush (nullptr, &flushed), kResultTrue);

        TestEventList release;
        release.events = { noteEvent (false, 0, key, std::min (100, blockSize - 1)) };
        EXPECT_EQ (instance.process (blockSize, nullptr, &release), kResultTrue);
        EXPECT_LT (levelAfterASecond (instance), silent);
    }
}

TEST (Vst3FlushCall, ABankSelectAndProgramChooseTheBankAsked)
{
    // Part 2's bank select as the host's events (CC0 120, CC32 0), its
    // program 0 through its parameter, in a flush call or a refused block:
    // the drum kit is chosen, as in a block.
    const TestProductFolder product;

    for (const auto refused : { false, true })
    {
        SCOPED_TRACE (refused ? "a refused block" : "a flush call");
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        TestEventList bank;
        bank.events = { controllerEvent (1, 0, 120), controllerEvent (1, 32, 0) };
        TestParameterChanges program;
        program.queue (programOf (1)).point (0, 0.0);

        if (refused)
        {
            MarkedOutputs outputs (1024);
            auto data = outputs.data (1024, &bank);
            data.inputParameterChanges = &program;
            EXPECT_EQ (instance.processor->process (data), kInvalidArgument);
        }
        else
        {
            EXPECT_EQ (instance.flush (&program, &bank), kResultTrue);
        }

        EXPECT_EQ (instance.process (512), kResultTrue);

        const auto state = instance.synthState();
        ASSERT_TRUE (state.has_value());
        EXPECT_TRUE (state->parts[1].drum);
        EXPECT_EQ (state->parts[1].bankMsb, 120);
    }
}

TEST (Vst3FlushCall, MessagesPastAnyLimitKeepTheirMeaning)
{
    // Flush calls: part 3's bank 120 with program 0, then bank 121 alone;
    // part 4's RPN 0 set to 12 semitones, then closed with the null RPN.
    // Then 5,000 modulation points over five calls, and a block.
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestParameterChanges first, second;
    addControllerPoints (instance, first, 2, 0, { 120 });
    first.queue (programOf (2)).point (0, 0.0);
    addControllerPoints (instance, first, 3, 101, { 0, 127 });
    addControllerPoints (instance, first, 3, 100, { 0, 127 });
    addControllerPoints (instance, first, 3, 6, { 12 });
    addControllerPoints (instance, first, 3, 38, { 0 });
    addControllerPoints (instance, second, 2, 0, { 121 });
    EXPECT_EQ (instance.flush (&first), kResultTrue);
    EXPECT_EQ (instance.flush (&second), kResultTrue);

    for (int call = 0; call < 5; ++call)
    {
        TestParameterChanges modulation;
        auto& queue = modulation.queue (instance.emulationParameter (4, 1));

        for (int i = 0; i < 1000; ++i)
            queue.point (0, (i % 128) / 127.0);

        EXPECT_EQ (instance.flush (&modulation), kResultTrue);
    }

    EXPECT_EQ (instance.process (512), kResultTrue);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());
    EXPECT_TRUE (state->parts[2].drum);
    EXPECT_EQ (state->parts[2].bankMsb, 120);
    EXPECT_EQ (state->parts[3].bendRange, 12);
}

TEST (Vst3FlushCall, ManyEventsEndEveryNoteTheyStart)
{
    // Part 1 holds a key; then 120,000 events over twelve flush calls: notes
    // on eight more channels, data entries, and a modulation wheel on
    // channel 16, and part 1's key let go in the last. Every key ends off.
    // (No reverb or chorus sends: their tails would outlast the notes.)
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestEventList dry;

    for (int channel = 0; channel <= 8; ++channel)
        dry.events.insert (dry.events.end(), { controllerEvent (channel, 91, 0), controllerEvent (channel, 93, 0) });

    instance.process (512, nullptr, &dry);
    holdKey (instance);

    for (int call = 0, i = 0; call < 12; ++call)
    {
        TestEventList flushed;

        for (int n = 0; n < 10000; ++n, ++i)
        {
            // Steps of four: a note-on, data entry, the wheel, its note-off.
            const auto channel = 1 + (i / 4) % 8, pitch = 48 + (i / 32) % 24;

            switch (i % 4)
            {
                case 0:  flushed.events.push_back (noteEvent (true, channel, pitch, 0)); break;
                case 1:  flushed.events.push_back (controllerEvent (channel, i % 8 < 4 ? 6 : 38, i % 128)); break;
                case 2:  flushed.events.push_back (controllerEvent (15, 1, i % 128)); break;
                default: flushed.events.push_back (noteEvent (false, channel, pitch, 0)); break;
            }
        }

        if (call == 11)
            flushed.events.push_back (noteEvent (false, 0, key, 0));

        EXPECT_EQ (instance.flush (nullptr, &flushed), kResultTrue);
    }

    EXPECT_LT (levelAfterASecond (instance), silent);
}

TEST (Vst3FlushCall, MessagesThatEndSoundPlayBehindAFlood)
{
    // Part 1 holds a key; flush calls bring 8,200 poly pressure messages
    // for part 2, then end part 1's sound: every such message plays, and
    // the key falls silent.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        std::vector<Vst::Event> before, after;     // around the flood
    };

    const auto noteOff = noteEvent (false, 0, key, 0);

    const Case cases[] =
    {
        { "all notes off",                     {},                                          { controllerEvent (0, 123, 0) } },
        { "all sound off",                     {},                                          { controllerEvent (0, 120, 0) } },
        { "poly mode on",                      {},                                          { controllerEvent (0, 127, 0) } },
        { "the sustain pedal let go",          { controllerEvent (0, 64, 127), noteOff },   { controllerEvent (0, 64, 0) } },
        { "the sostenuto pedal let go",        { controllerEvent (0, 66, 127), noteOff },   { controllerEvent (0, 66, 0) } },
        { "all controllers reset",             { controllerEvent (0, 64, 127), noteOff },   { controllerEvent (0, 121, 0) } },
        { "the pedal let go, then all notes off",
                                               { controllerEvent (0, 64, 127) },            { controllerEvent (0, 64, 0), controllerEvent (0, 123, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        holdKey (instance);

        TestEventList first, flood, last;
        first.events = c.before;

        for (int i = 0; i < 8200; ++i)
        {
            Vst::Event pressure {};
            pressure.type = Vst::Event::kPolyPressureEvent;
            pressure.polyPressure = { 1, (int16) (i % 128), 0.5f, -1 };
            flood.events.push_back (pressure);
        }

        last.events = c.after;
        EXPECT_EQ (instance.flush (nullptr, &first), kResultTrue);
        EXPECT_EQ (instance.flush (nullptr, &flood), kResultTrue);
        EXPECT_EQ (instance.flush (nullptr, &last), kResultTrue);
        EXPECT_LT (levelAfterASecond (instance), silent);
    }
}

TEST (Vst3UnannouncedBlocks, TheirEventsAndParameterPointsKeepTheirTimeOrder)
{
    // A refused 1,024-frame block: a note played at 0 and let go at 900, the
    // sustain pedal down at 1000 through its parameter. Played at once, the
    // note-off still comes before the pedal and the note ends.
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestEventList notes;
    notes.events = { noteEvent (true, 0, key, 0), noteEvent (false, 0, key, 900) };
    TestParameterChanges pedal;
    pedal.queue (instance.emulationParameter (0, 64)).point (1000, 1.0);

    MarkedOutputs outputs (1024);
    auto data = outputs.data (1024, &notes);
    data.inputParameterChanges = &pedal;
    EXPECT_EQ (instance.processor->process (data), kInvalidArgument);
    EXPECT_LT (levelAfterASecond (instance), silent);
}

namespace
{
    /** Parameter changes whose first reading deactivates the component: a
        host that stops the plug-in while a process call still runs. */
    struct DeactivatingParameterChanges final  : public Vst::IParameterChanges
    {
        explicit DeactivatingParameterChanges (Vst::IComponent& c)  : component (c) {}

        int32 PLUGIN_API getParameterCount() override
        {
            if (! deactivated)
            {
                deactivated = true;
                component.setActive (false);
            }

            return 0;
        }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32) override               { return nullptr; }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override  { return nullptr; }
        tresult PLUGIN_API queryInterface (const TUID, void** obj) override      { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override                                      { return 1; }
        uint32 PLUGIN_API release() override                                     { return 1; }

        Vst::IComponent& component;
        bool deactivated = false;
    };
}

TEST (Vst3Deactivation, FromInsideAProcessCallNeitherWaitsNorBreaks)
{
    // A level from a flush call; the next process call is still running on
    // this thread when the host deactivates (which breaks the rules): the
    // deactivation does not wait for the call it runs in, and the level
    // stays.
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestParameterChanges flushed;
    addControllerPoints (instance, flushed, 0, 7, { 20 });
    EXPECT_EQ (instance.flush (&flushed), kResultTrue);

    DeactivatingParameterChanges deactivating (*instance.component);
    instance.process (512, &deactivating);
    EXPECT_TRUE (deactivating.deactivated);
    EXPECT_EQ (instance.component->setActive (true), kResultOk);
    EXPECT_EQ (instance.process (512), kResultTrue);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->parts[0].level, 20);
}

TEST (Vst3Deactivation, FromInsideAProcessCallBesideAChangeOnAnotherThreadNeverHangs)
{
    // Two rule-breaking habits at once: the audio thread deactivates from
    // inside its process calls while the message thread sets up processing,
    // or deactivates and reactivates, again and again. Neither may wait for
    // the other for ever: a stall of ten seconds ends the test process.
    const TestProductFolder product;

    for (const auto toggles : { false, true })
    {
        SCOPED_TRACE (toggles ? "the other thread deactivates and reactivates" : "the other thread sets up");
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        std::atomic<bool> done { false };
        std::atomic<int> steps { 0 }, finished { 0 };

        std::thread audio ([&]
        {
            while (! done.load())
            {
                DeactivatingParameterChanges deactivating (*instance.component);
                instance.process (512, &deactivating);
                instance.component->setActive (true);
                instance.output.clear();
                ++steps;
            }

            ++finished;
        });

        std::thread message ([&]
        {
            while (! done.load())
            {
                if (toggles)
                {
                    instance.component->setActive (false);
                    instance.component->setActive (true);
                }
                else
                {
                    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
                    instance.processor->setupProcessing (setup);
                }

                ++steps;
            }

            ++finished;
        });

        // Two seconds of it, then both threads end, unless they stall.
        const auto start = std::chrono::steady_clock::now();
        auto last = steps.load();
        auto lastMoved = start;

        while (finished.load() < 2)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            const auto now = std::chrono::steady_clock::now();

            if (now - start > std::chrono::seconds (2))
                done = true;

            if (steps.load() != last)
            {
                last = steps.load();
                lastMoved = now;
            }
            else if (now - lastMoved > std::chrono::seconds (10))
            {
                std::fprintf (stderr, "the two threads stalled for ten seconds after %d steps\n", last);
                std::_Exit (1);
            }
        }

        audio.join();
        message.join();
        EXPECT_GT (steps.load(), 10);
    }
}

TEST (Vst3Deactivation, RacingProcessCallsBreaksNothing)
{
    // A host that breaks the rules: while one thread plays blocks and flush
    // calls with notes and controllers, another deactivates the component,
    // reactivates it and sets it up again. Calls that meet a change play
    // nothing; nothing crashes, and afterwards a note plays.
    const TestProductFolder product;

    enum class Change { offAndOn, offOnly, offSetUpOn };

    for (const auto change : { Change::offAndOn, Change::offOnly, Change::offSetUpOn })
    {
        SCOPED_TRACE ((int) change);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        TestEventList events;
        events.events = { noteEvent (true, 0, key, 10), controllerEvent (0, 7, 90, 20), controllerEvent (0, 1, 30, 30),
                          noteEvent (false, 0, key, 400) };
        TestParameterChanges points;
        addControllerPoints (instance, points, 1, 10, { 20, 90 });

        // Flush calls long enough that a change comes while one runs.
        TestEventList many;

        for (int i = 0; i < 20000; ++i)
            many.events.push_back (controllerEvent (2 + i % 8, 1, i % 128));

        std::atomic<bool> done { false };
        std::atomic<int> calls { 0 };

        std::thread audio ([&]
        {
            while (! done.load())
            {
                instance.process (512, &points, &events);
                instance.flush (&points, &events);
                instance.flush (nullptr, &many);
                instance.output.clear();
                ++calls;
            }
        });

        for (int round = 0; round < 300; ++round)
        {
            instance.component->setActive (false);

            if (change == Change::offSetUpOn)
            {
                Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, round % 2 == 0 ? 1024 : 512, 48000.0 };
                instance.processor->setupProcessing (setup);
            }

            if (change != Change::offOnly)
                instance.component->setActive (true);

            // Let blocks run between changes.
            for (const auto start = calls.load(); calls.load() < start + 1;)
                std::this_thread::yield();
        }

        done = true;
        audio.join();

        instance.component->setActive (true);
        holdKey (instance);
        const auto length = (int) (0.1 * instance.sampleRate);
        EXPECT_GT (SignalMeasures::rms (instance.output.data() + instance.output.size() - (size_t) length, length), sounding);
    }
}

TEST (Vst3FlushCall, PastTheOrderedStorageEveryMessageTakesEffect)
{
    // Set up for 512 frames (16,384 events in a slice): one flush call of
    // 40,000 modulation values, then what must still take effect.
    const TestProductFolder product;

    struct Case
    {
        const char* what;
        bool heldKey;
        std::vector<Vst::Event> after;
        int program, level;
        bool sounds;
    };

    Vst::Event silentNoteOn = noteEvent (true, 0, key, 0);
    silentNoteOn.noteOn.velocity = 0.0f;

    const Case cases[] =
    {
        { "a note-on of velocity 0 ends the key",  true,  { silentNoteOn },                                         0,  100, false },
        { "a program",                             false, { controllerEvent (0, Vst::kCtrlProgramChange, 40) },     40, 100, false },
        { "the later of two volumes",              false, { controllerEvent (0, 7, 10), controllerEvent (0, 7, 90) }, 0, 90,  false },
        { "the later of two volumes, other way",   false, { controllerEvent (0, 7, 90), controllerEvent (0, 7, 10) }, 0, 10,  false },
        { "the pedal down again after the key",    true,  { controllerEvent (0, 64, 0), noteEvent (false, 0, key, 0),
                                                            controllerEvent (0, 64, 127), noteEvent (true, 0, key, 0),
                                                            noteEvent (false, 0, key, 0) },                         0,  100, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, 512));

        if (c.heldKey)
            holdKey (instance);

        TestEventList flushed;

        for (int i = 0; i < 40000; ++i)
            flushed.events.push_back (controllerEvent (0, 1, i % 128));

        flushed.events.insert (flushed.events.end(), c.after.begin(), c.after.end());
        EXPECT_EQ (instance.flush (nullptr, &flushed), kResultTrue);

        const auto level = levelAfterASecond (instance);
        EXPECT_EQ (level > sounding, c.sounds) << level;

        const auto state = instance.synthState();
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (state->parts[0].program, c.program);
        EXPECT_EQ (state->parts[0].level, c.level);
    }
}
