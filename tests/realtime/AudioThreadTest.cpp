#include "AudioThreadAudit.h"

#include "plugin/ParameterMessages.h"
#include "support/ProcessorHarness.h"
#include "vst3/ParameterChangesWithoutMidi.h"
#include "vst3/ParameterMidiEventList.h"
#include "support/TestProductFolder.h"
#include "vst3/TestEventList.h"
#include "vst3/TestParameterChanges.h"
#include "vst3/Vst3Instance.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace
{
    /** One block's worth of busy GM2 traffic on every channel: notes,
        controllers, sound controllers, RPNs, private, drum and SoundFont NRPNs, bank
        selects with program changes, pressure and bend. */
    juce::MidiBuffer busyBlock (std::mt19937& random, int block, int numSamples)
    {
        juce::MidiBuffer midi;
        auto at = [&] { return (int) (random() % (unsigned) numSamples); };
        auto value = [&] { return (int) (random() % 128u); };

        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto key = 36 + (int) (random() % 60u);
            midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) (1 + value() % 127)), at());
            midi.addEvent (juce::MidiMessage::noteOff (channel, 36 + (int) (random() % 60u)), at());
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 71 + (int) (random() % 8u), value()), at());
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, value()), at());
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, (int) (random() % 16384u)), at());
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, value()), at());
            midi.addEvent (juce::MidiMessage::aftertouchChange (channel, key, value()), at());
        }

        const auto channel = 1 + block % 16;

        switch (block % 8)
        {
            case 0:
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 0, block % 16 == 9 ? 120 : 121), 0);
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 32, (int) (random() % 4u)), 0);
                midi.addEvent (juce::MidiMessage::programChange (channel, value()), 1);
                break;
            case 1:  addRpn (midi, channel, (int) (random() % 3u), (int) (random() % 16384u)); break;
            case 2:  addRpn (midi, channel, 5, (int) (random() % 16384u)); break;
            case 3:  addNrpn (midi, channel, 88, 32 + (int) (random() % 8u), value()); break;
            case 4:  addNrpn (midi, channel, 88, 64 + (int) (random() % 22u), value()); break;
            case 5:  addNrpn (midi, channel, 88, 112 + (int) (random() % 3u), value()); break;
            case 6:  addNrpn (midi, 10, 24 + (int) (random() % 7u), 35 + (int) (random() % 47u), value()); break;
            case 7:  midi.addEvent (juce::MidiMessage::controllerEvent (channel, 126 + (int) (random() % 2u), 0), 0); break;
        }

        if (block % 97 == 96)
            addNrpn (midi, channel, 88, 127, 0);    // GM2 reset

        // A SoundFont NRPN on any generator, settled with the next synthesiser block.
        if (block % 7 == 3)
            addNrpn (midi, channel, 120, (int) (random() % 63u), value());

        if (block % 53 == 52)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 121, 0), 0);

        // A chord at one sample on edited envelopes, and a host's own panic
        // with a new note, the keys and the pedal let go behind it.
        if (block % 41 == 40)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 72, 100), 0);
            for (int key = 40; key < 72; ++key)
                midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 90), 0);
        }

        if (block % 43 == 42)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
            midi.addEvent (juce::MidiMessage::noteOn (channel, 72, (juce::uint8) 90), 0);
            midi.addEvent (juce::MidiMessage::noteOff (channel, 60), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
        }

        return midi;
    }
}

TEST (AudioThread, ABusySongNeitherAllocatesNorWaits)
{
    ProcessorHarness h;
    std::mt19937 random (20261216);

    // Warm up once: first uses inside the libraries may set themselves up.
    h.process (512, busyBlock (random, 0, 512));

    // The host's buffer, sized once as a host does.
    juce::AudioBuffer<float> buffer (h.processor.getTotalNumOutputChannels(), 512);

    AudioThreadAudit::reset();

    for (int block = 1; block < 1500; ++block)
    {
        const auto numSamples = block % 5 == 0 ? 64 : 512;
        auto midi = busyBlock (random, block, numSamples);
        buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

        // What other threads do between blocks: editor edits through the
        // queue, mute, solo and routing.
        h.processor.queueMidi (juce::MidiMessage::controllerEvent (1 + block % 16, 7, block % 128));
        h.engine().muted[(size_t) (block % 16)] = block % 7 == 0;
        h.engine().soloed[(size_t) (block % 16)] = block % 11 == 0;
        h.engine().partOutput[(size_t) (block % 16)] = block % 4;

        if (block % 200 == 0)
            h.processor.requestReset();

        const AudioThreadAudit::Scope audioThread;
        h.processor.processBlock (buffer, midi);
    }

    const auto counts = AudioThreadAudit::counts();
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.lockWaits, 0);
    EXPECT_GT (h.engine().voicePeak.load(), 100);
}

TEST (AudioThread, TheAuditSeesAllocationsAndWaits)
{
    AudioThreadAudit::reset();

    {
        // Through a volatile pointer, so the compiler cannot drop the pair.
        static void* (*volatile allocate) (size_t) = std::malloc;
        const AudioThreadAudit::Scope audioThread;
        std::free (allocate (64));
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 1);

    std::mutex held;
    std::atomic<bool> locked { false }, release { false };
    std::thread holder ([&] { held.lock(); locked = true; while (! release) std::this_thread::yield(); held.unlock(); });
    while (! locked)
        std::this_thread::yield();

    std::thread waiter ([&]
    {
        const AudioThreadAudit::Scope audioThread;
        held.lock();
        held.unlock();
    });

    // The audit counts the wait before the waiter blocks: release only then
    // (a pause of fixed length may end before a busy machine has even run
    // the waiter, which then finds the lock free). A broken audit fails
    // after a long while instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (AudioThreadAudit::counts().lockWaits == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();

    release = true;
    holder.join();
    waiter.join();
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 1);
}

TEST (AudioThread, TheVst3LayersMidiFromParametersNeitherAllocatesNorWaits)
{
    // A block as dense as hosts send: every controller of every channel with
    // a few points, the program parameters.
    TestParameterChanges changes;

    for (int channel = 0; channel < 16; ++channel)
        for (int number = 0; number < Vst3Ids::controllersPerChannel; number += 3)
            changes.queue (Vst3Ids::midiControllerParamBase + (Steinberg::Vst::ParamID) (channel * Vst3Ids::controllersPerChannel + number))
                   .point (0, 0.5).point (0, 1.0).point (64, 0.0);

    for (int part = 0; part < 16; ++part)
        changes.queue (Vst3Ids::programChangeParamBase + (Steinberg::Vst::ParamID) part).point (0, 0.25);

    // Ordinary parameters whose points JUCE must not see: not finite.
    for (Steinberg::Vst::ParamID id = 0; id < 76; ++id)
        changes.queue (id).point (0, 0.5).point (32, std::numeric_limits<double>::quiet_NaN());

    auto list = std::make_unique<ParameterMidiEventList>();
    auto rest = std::make_unique<ParameterChangesWithoutMidi>();

    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;
        list->collect (&changes, nullptr);
        rest->select (changes);
        rest->select (changes, true);

        // JUCE reads the last point of each queue.
        for (Steinberg::int32 q = 0; q < rest->getParameterCount(); ++q)
        {
            auto* queue = rest->getParameterData (q);
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            queue->getPoint (queue->getPointCount() - 1, offset, value);
        }
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);
    EXPECT_EQ (list->getNumMessages(), 2128);
}

TEST (AudioThread, TheBundleTakesABurstOfControllerPointsWithoutAllocating)
{
    // Thousands of controller points in one block, beside the host's notes,
    // through JUCE's wrapper in the built bundle: its MIDI buffer must not
    // grow on the audio thread.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestParameterChanges burst;
    TestEventList notes;

    for (int channel = 0; channel < 16; ++channel)
    {
        for (const auto number : { 1, 7, 10, 11, 71, 74, 91, 93 })
        {
            auto& queue = burst.queue (instance.emulationParameter (channel, number));

            for (int p = 0; p < 16; ++p)
                queue.point (32 * p, ((channel + number + p) % 128) / 127.0);
        }

        notes.noteOn (channel, 60, 0);
    }

    // Warm up once, then the burst and the blocks that play what it left.
    for (int block = 0; block < 4; ++block)
        instance.process (512, nullptr, &notes);

    instance.output.reserve (instance.output.size() + 64 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;
        instance.process (512, &burst, &notes);

        for (int block = 0; block < 32; ++block)
            instance.process (512);
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);
}

TEST (AudioThread, TheBundleTakesADenseHostEventListWithoutAllocating)
{
    // Automation as dense as hosts send it as events: pitch bend on every
    // channel and a controller at every sample (17 events a sample, 8,704 a
    // block) beside held notes, closed by each channel's volume. Every event
    // reaches the parts (the volumes are read back), and the block is played
    // without growing a buffer on the audio thread.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestEventList notes, dense;

    const auto controller = [] (int offset, int channel, int number, int value, int value2 = 0)
    {
        Steinberg::Vst::Event e {};
        e.sampleOffset = offset;
        e.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = { (Steinberg::uint8) number, (Steinberg::int8) channel, (Steinberg::int8) value, (Steinberg::int8) value2 };
        return e;
    };

    for (int channel = 0; channel < 16; ++channel)
        notes.noteOn (channel, 48 + 2 * channel, 0);

    for (int t = 0; t < 512; ++t)
    {
        for (int channel = 0; channel < 16; ++channel)
            dense.events.push_back (controller (t, channel, Steinberg::Vst::kPitchBend, (t + channel) % 128, 64));

        dense.events.push_back (controller (t, t % 16, 1, t % 128));
    }

    for (int channel = 0; channel < 16; ++channel)
        dense.events.push_back (controller (511, channel, 7, 33 + channel));

    for (int block = 0; block < 4; ++block)
        instance.process (512, nullptr, &notes);

    instance.output.reserve (instance.output.size() + 64 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;

        for (int block = 0; block < 8; ++block)
            instance.process (512, nullptr, &dense);
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());

    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ (state->parts[(size_t) channel].level, 33 + channel) << "part " << channel + 1;
}

TEST (AudioThread, TheBundlePlaysAFlushCallsEventsWithoutAllocating)
{
    // A flush call (no samples, no buses) of 2,000 events with system
    // exclusive data among them, then a block: the events play at once from
    // storage of the component's own, not parsed into a buffer that grows.
    // The notes sound in that block.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    const Steinberg::uint8 sysex[] { 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    TestEventList flushed;

    for (int i = 0; i < 2000; ++i)
    {
        if (i % 100 == 99)
        {
            Steinberg::Vst::Event e {};
            e.type = Steinberg::Vst::Event::kDataEvent;
            e.data = { sizeof (sysex), Steinberg::Vst::DataEvent::kMidiSysEx, sysex };
            flushed.events.push_back (e);
        }
        else
        {
            flushed.noteOn (i % 16, 40 + i % 40, 0);
        }
    }

    for (int block = 0; block < 4; ++block)
        instance.process (512);

    instance.output.reserve (instance.output.size() + 64 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;
        instance.flush (nullptr, &flushed);
        instance.flush (nullptr, &flushed);
        instance.process (512);
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);

    const auto last = instance.output.end() - 256;
    EXPECT_TRUE (std::any_of (last, instance.output.end(), [] (float s) { return std::abs (s) > 1.0e-3f; }));
}

TEST (AudioThread, TheBundlePlaysFlushCallsAndRefusedBlocksWithoutAllocating)
{
    // Flush calls of more events than the ordered storage holds: controller
    // values, data entries, note-offs, pedals and channel-mode messages, a
    // bank select with its program through the parameter; then a block
    // longer than announced, refused in silence, with more of them, played
    // at once; then a block.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestEventList flushed;

    for (int i = 0; i < 24576; ++i)
    {
        Steinberg::Vst::Event e {};
        e.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = { (Steinberg::uint8) (i % 3 == 0 ? 1 : (i % 3 == 1 ? 6 : 38)), (Steinberg::int8) (i % 16), (Steinberg::int8) (i % 128), 0 };
        flushed.events.push_back (e);

        if (i % 50 == 0)
            flushed.noteOn (i % 16, 40 + i % 40, 0);

        if (i % 50 == 25)
        {
            e = {};
            e.type = Steinberg::Vst::Event::kNoteOffEvent;
            e.noteOff.channel = (Steinberg::int16) (i % 16);
            e.noteOff.pitch = (Steinberg::int16) (40 + i % 40);
            flushed.events.push_back (e);
        }

        // Pedals and channel-mode messages.
        if (i % 50 == 40)
        {
            e = {};
            e.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
            e.midiCCOut = { (Steinberg::uint8) (i % 100 == 40 ? 64 : 123), (Steinberg::int8) (i % 16), (Steinberg::int8) (i % 200 < 100 ? 127 : 0), 0 };
            flushed.events.push_back (e);
        }
    }

    // A refused block whose events and parameter points come at many
    // offsets: played in time order.
    TestEventList timed;
    TestParameterChanges timedPoints;
    auto& pedal = timedPoints.queue (instance.emulationParameter (0, 64));

    for (int offset = 0; offset < 1024; offset += 8)
    {
        timed.noteOn (0, 40 + offset % 40, offset);
        pedal.point (offset + 4, (offset % 16) / 15.0);
    }

    TestParameterChanges program;
    program.queue (instance.emulationParameter (1, 0)).point (0, 120.0 / 127.0);
    program.queue (Vst3Ids::programChangeParamBase + 1).point (0, 0.0);

    std::vector<std::vector<float>> longChannels (8, std::vector<float> (1024, 1.0f));
    std::vector<float*> pointers;

    for (auto& c : longChannels)
        pointers.push_back (c.data());

    std::array<Steinberg::Vst::AudioBusBuffers, 4> buses {};

    for (size_t b = 0; b < buses.size(); ++b)
    {
        buses[b].numChannels = 2;
        buses[b].channelBuffers32 = pointers.data() + 2 * b;
    }

    Steinberg::Vst::ProcessData refused;
    refused.processMode = Steinberg::Vst::kRealtime;
    refused.symbolicSampleSize = Steinberg::Vst::kSample32;
    refused.numSamples = 1024;
    refused.numOutputs = (Steinberg::int32) buses.size();
    refused.outputs = buses.data();
    refused.inputEvents = &flushed;
    refused.inputParameterChanges = &program;

    for (int block = 0; block < 4; ++block)
        instance.process (512);

    instance.output.reserve (instance.output.size() + 64 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;
        instance.flush (&program, &flushed);
        instance.flush (nullptr, &flushed);
        instance.processor->process (refused);
        instance.process (512);

        refused.inputEvents = &timed;
        refused.inputParameterChanges = &timedPoints;
        instance.processor->process (refused);
        instance.process (512);
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);
    EXPECT_EQ (longChannels[7][1023], 0.0f);
}

TEST (AudioThread, TheBundlePlaysAMillionEventsInAFlushCallWithoutAllocating)
{
    // One flush call of a million events, many times what the ordered
    // storage holds: notes started and ended on every channel, controllers,
    // and system exclusive messages of 4 kB (more than 64 kB of them in
    // all). It plays in slices of no length, without allocating or waiting,
    // and ends every note it starts.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    const std::vector<Steinberg::uint8> sysex (4096, 0x11);
    TestEventList flushed;
    flushed.events.reserve (1000000);

    for (int i = 0; flushed.events.size() < 1000000; ++i)
    {
        const auto channel = i % 16, pitch = 30 + (i / 16) % 60;
        Steinberg::Vst::Event e {};

        switch (i % 4)
        {
            case 0:
                flushed.noteOn (channel, pitch, 0, 0.05f);
                break;

            case 1:
                e.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
                e.midiCCOut = { (Steinberg::uint8) (i % 8 < 4 ? 1 : 11), (Steinberg::int8) channel, (Steinberg::int8) (i % 128), 0 };
                flushed.events.push_back (e);
                break;

            case 2:
                // The note-on two events before.
                e.type = Steinberg::Vst::Event::kNoteOffEvent;
                e.noteOff.channel = (Steinberg::int16) ((i - 2) % 16);
                e.noteOff.pitch = (Steinberg::int16) (30 + ((i - 2) / 16) % 60);
                flushed.events.push_back (e);
                break;

            default:
                if (i % 4096 == 3)
                {
                    e.type = Steinberg::Vst::Event::kDataEvent;
                    e.data = { (Steinberg::uint32) sysex.size(), Steinberg::Vst::DataEvent::kMidiSysEx, sysex.data() };
                    flushed.events.push_back (e);
                }
                break;
        }
    }

    // Last of all, part 4's level: the end of the list is reached.
    Steinberg::Vst::Event level {};
    level.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
    level.midiCCOut = { 7, 3, 33, 0 };
    flushed.events.push_back (level);

    for (int block = 0; block < 4; ++block)
        instance.process (512);

    instance.output.reserve (instance.output.size() + 256 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;
        EXPECT_EQ (instance.flush (nullptr, &flushed), Steinberg::kResultTrue);
        instance.processUntil ((int) instance.output.size() + 48000);
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);

    float peak = 0.0f;

    for (auto i = instance.output.end() - 4800; i != instance.output.end(); ++i)
        peak = std::max (peak, std::abs (*i));

    EXPECT_LT (peak, 1.0e-3f);

    const auto state = instance.synthState();
    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->parts[3].level, 33);
}

TEST (AudioThread, TheBundlePlaysABlockBeyondItsOrderedStorageWithoutAllocating)
{
    // One event more than the ordered storage holds at 512 samples (32 a
    // sample): the block plays the events that fit, without handing the
    // list to JUCE's buffer, which would grow.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    TestEventList crowded;
    crowded.noteOn (0, 60, 0);

    while ((int) crowded.events.size() < 32 * 512 + 1)
        crowded.noteOn (1 + (int) crowded.events.size() % 15, 30 + (int) crowded.events.size() % 60, (int) crowded.events.size() % 512, 0.1f);

    for (int block = 0; block < 4; ++block)
        instance.process (512);

    instance.output.reserve (instance.output.size() + 64 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;
        instance.process (512, nullptr, &crowded);
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);
}

TEST (AudioThread, TheBundleFollowsTheSongInBypassWithoutAllocating)
{
    // Bypassed blocks play the song in silence: notes, a host's bank select
    // with a program parameter at its offset, and controller automation
    // beyond a block's limit.
    TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing (48000.0, 512));

    const auto bypass = instance.parameterId ("Bypass");
    ASSERT_NE (bypass, Steinberg::Vst::kNoParamId);

    TestParameterChanges bypassOn;
    bypassOn.queue (bypass).point (0, 1.0);

    TestParameterChanges song;
    TestEventList events;

    for (int channel = 0; channel < 16; ++channel)
    {
        auto& volume = song.queue (instance.emulationParameter (channel, 7));

        for (int t = 0; t < 512; ++t)
            volume.point (t, ((t + channel) % 128) / 127.0);

        song.queue (Vst3Ids::programChangeParamBase + (Steinberg::Vst::ParamID) channel).point (100, 4.0 / 127.0);

        Steinberg::Vst::Event bank {};
        bank.sampleOffset = 100;
        bank.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
        bank.midiCCOut = { 0, (Steinberg::int8) channel, 1, 0 };
        events.events.push_back (bank);
        events.noteOn (channel, 48 + channel, 100);
    }

    // Warm up once, bypassed from then on.
    instance.process (512, &song, &events);
    instance.process (512, &bypassOn);
    instance.output.reserve (instance.output.size() + 64 * 512);
    AudioThreadAudit::reset();

    {
        const AudioThreadAudit::Scope audioThread;

        for (int block = 0; block < 8; ++block)
        {
            instance.process (512, &song, &events);
            instance.flush (&song);
        }
    }

    EXPECT_EQ (AudioThreadAudit::counts().allocations, 0);
    EXPECT_EQ (AudioThreadAudit::counts().lockWaits, 0);
}
