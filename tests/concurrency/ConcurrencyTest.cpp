#include "plugin/ParameterMessages.h"
#include "state/StateBlock.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <iostream>
#include <thread>

// One thread plays blocks as a host's audio thread does while another does
// everything the message thread may do meanwhile. Run under ThreadSanitizer
// (see the README), it shows that the threads share nothing unguarded; run
// plainly, that nothing deadlocks or loses the last word.

TEST (Concurrency, MessageThreadWorkWhileBlocksRun)
{
    ProcessorHarness h;
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (h.processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        int block = 0;

        while (! stop.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1 + block % 16, 40 + block % 40, (juce::uint8) 90), block % 256);
            midi.addEvent (juce::MidiMessage::noteOff (1 + (block + 8) % 16, 40 + (block + 20) % 40), 0);
            h.processor.processBlock (buffer, midi);
            ++block;
        }
    });

    std::mt19937 random (7);
    const auto defaults = makeGm2DefaultParts();
    auto parts = defaults;
    auto previous = parts;
    bool resetRequested = false;

    // A snapshot never shows a transfer half played: it holds the whole of
    // the last transfer or of the one before it, or, once a GM2 reset was
    // asked for, the default parts the reset may have left.
    auto isWhole = [&] (const SynthState& snapshot)
    {
        return snapshot.parts == parts || snapshot.parts == previous || (resetRequested && snapshot.parts == defaults);
    };

    for (int round = 0; round < 60; ++round)
    {
        EXPECT_TRUE (isWhole (h.processor.getSynthState())) << "at the start of round " << round;

        // An editor edit before the transfer, which the transfer overrides.
        // Played by now or not, a snapshot shows it.
        h.processor.queueMidi (juce::MidiMessage::controllerEvent (1 + round % 16, 7, round % 128));
        EXPECT_EQ (h.processor.getSynthState().parts[(size_t) (round % 16)].level, round % 128) << "right after the edit of round " << round;

        previous = parts;
        parts[(size_t) (round % 16)].level = (int) (random() % 128u);
        parts[9].drumNotes[(size_t) (35 + round % 40)].pan = 1 + round % 127;
        h.processor.applyPartStates (parts);

        EXPECT_EQ (h.processor.getSynthState().parts, parts) << "right after the transfer of round " << round;

        EffectSettings effects;
        effects.reverbTime = round % 128;
        SystemSettings system;
        system.keyShift = round % 25 - 12;
        std::array<int, SynthState::numParts> outputs {};
        outputs[(size_t) (round % 16)] = round % 4;
        h.processor.applySettings (parts, effects, system, outputs);

        h.engine().effectsWord.store (SettingsWords::packEffects (effects));
        h.engine().muted[(size_t) (round % 16)] = round % 3 == 0;
        h.engine().soloed[(size_t) (round % 16)] = round % 5 == 0;
        h.engine().partOutput[(size_t) (round % 16)] = round % 4;
        h.engine().activity[(size_t) (round % 16)].exchange (0);
        h.engine().voicePeak = 0;
        h.processor.getHostParameters().updateFromEngine (h.engine());

        juce::MemoryBlock state;
        h.processor.getStateInformation (state);
        h.processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (isWhole (h.processor.getSynthState())) << "after a save and restore in round " << round;

        if (round % 10 == 5)
        {
            h.processor.requestReset();
            resetRequested = true;
        }

        if (round % 20 == 10)
            h.prepare (round % 40 == 10 ? 44100.0 : 48000.0);

        (void) h.engine().getStatusText();
        (void) h.engine().presetName (0, round % 128);
    }

    // Let the audio thread play what is still queued, and the timer queue a
    // transfer that waited for room; then the engine holds the last transfer.
    auto engineHoldsLastTransfer = [&]
    {
        for (int p = 0; p < SynthState::numParts; ++p)
            if (h.engine().getPartState (p) != parts[(size_t) p])
                return false;
        return true;
    };

    // The engine holding the last parts is not enough: the last round sends
    // the same parts three times, and between two of those transfers the
    // engine holds them already, while the next one, still queued, gives
    // the kit's keys their defaults (its program change) before it sends
    // the edits again. So the audio thread stops only once nothing is
    // queued and no transfer waits for room (with the queue empty, a
    // waiting transfer always finds it): what a block took from the queue,
    // it plays before the thread returns.
    auto everythingPlayed = [&]
    {
        const bool drained = h.processor.getNumQueuedMessages() == 0;
        h.processor.queueWaitingTransfer();
        return drained && h.processor.getNumQueuedMessages() == 0 && engineHoldsLastTransfer();
    };

    // A transfer that found the queue full waits for room; under a
    // sanitizer's slowdown the audio thread may take its time to make it.
    int ticks = 0;

    for (; ticks < 12000 && ! everythingPlayed(); ++ticks)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    std::cout << "settled after " << ticks << " ticks of 50 ms" << std::endl;

    stop = true;
    audio.join();

    for (int p = 0; p < SynthState::numParts; ++p)
    {
        const auto held = h.engine().getPartState (p);
        const auto& sent = parts[(size_t) p];
        EXPECT_TRUE (held == sent) << "part " << p + 1 << ": level " << held.level << " / " << sent.level
                                   << ", program " << held.program << " / " << sent.program
                                   << ", drum " << held.drum << " / " << sent.drum
                                   << ", bank " << held.bankMsb << " / " << sent.bankMsb
                                   << ", drum notes " << (held.drumNotes == sent.drumNotes);
    }

    EXPECT_EQ (h.processor.getSynthState().parts, parts);
}

//==============================================================================
namespace
{
    /** Blocks of the given size on a thread of their own, each with the host
        MIDI that midiFor gives for its number, until the object goes. */
    class AudioThread
    {
    public:
        AudioThread (ProcessorHarness& h, int frames, std::function<void (juce::MidiBuffer&, int)> midiFor = nullptr)
            : thread ([this, &h, frames, midiFor]
              {
                  juce::AudioBuffer<float> buffer (h.processor.getTotalNumOutputChannels(), frames);
                  juce::MidiBuffer midi;

                  while (! stop.load())
                  {
                      midi.clear();

                      if (midiFor != nullptr)
                          midiFor (midi, blocks.load());

                      h.processor.processBlock (buffer, midi);
                      ++blocks;
                  }
              })
        {
        }

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        /** Waits until n more blocks have started and ended. */
        void waitForBlocks (int n)
        {
            const auto until = blocks.load() + n + 1;

            while (blocks.load() < until)
                std::this_thread::yield();
        }

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        std::thread thread;
    };
}

TEST (Concurrency, ASaveWhileBlocksRunHoldsEachPartAsTheEngineHeldItAtOneInstant)
{
    // Part 10 turns from a drum part into a melodic one and back, block by
    // block: each change rewrites its kind and all its keys.
    auto switchTo = [] (juce::MidiBuffer& midi, int bank)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (10, 0, bank), 0);
        midi.addEvent (juce::MidiMessage::programChange (10, 0), 0);
    };

    std::array<PartState, 2> held;
    {
        ProcessorHarness reference;

        for (const auto bank : { 121, 120 })
        {
            juce::MidiBuffer midi;
            switchTo (midi, bank);
            reference.process (32, midi);
            held[bank == 120 ? 1 : 0] = reference.engine().getPartState (9);
        }
    }

    ASSERT_FALSE (held[0] == held[1]);

    // Snapshots as the panel takes them, and every 20th saved as a host does.
    ProcessorHarness h;
    int torn = 0, tornSaves = 0;
    constexpr int snapshots = 20000;
    {
        AudioThread audio (h, 32, [&] (juce::MidiBuffer& midi, int block) { switchTo (midi, block % 2 == 0 ? 121 : 120); });

        for (int i = 0; i < snapshots; ++i)
        {
            const auto part = h.processor.getSynthState().parts[9];
            torn += part == held[0] || part == held[1] ? 0 : 1;

            if (i % 20 == 0)
            {
                juce::MemoryBlock block;
                h.processor.getStateInformation (block);
                const auto saved = readStateBlock (block.getData(), (int) block.getSize());
                ASSERT_TRUE (saved.has_value());
                tornSaves += saved->parts[9] == held[0] || saved->parts[9] == held[1] ? 0 : 1;
            }
        }
    }

    EXPECT_EQ (torn, 0) << "of " << snapshots << " snapshots";
    EXPECT_EQ (tornSaves, 0) << "of " << snapshots / 20 << " saves";

    // The engine's own copy, read as often as a reader can.
    int tornReads = 0;
    constexpr int reads = 300000;
    {
        AudioThread audio (h, 32, [&] (juce::MidiBuffer& midi, int block) { switchTo (midi, block % 2 == 0 ? 121 : 120); });

        for (int i = 0; i < reads; ++i)
        {
            const auto part = h.engine().getPartState (9);
            tornReads += part == held[0] || part == held[1] ? 0 : 1;
        }
    }

    EXPECT_EQ (tornReads, 0) << "of " << reads << " reads";
}

TEST (Concurrency, ASettingStoredRightAfterAResetIsKept)
{
    // The effect or system settings set just after Reset GM2 was pressed,
    // while blocks run: the block that takes the reset keeps them.
    struct Case
    {
        const char* name;
        std::function<void (ORV1Processor&, int)> store;
    };

    auto effectsFor = [] (int round) { EffectSettings e; e.reverbTime = 1 + round % 100; e.chorusRate = 1 + round % 50; return e; };
    auto systemFor = [] (int round) { SystemSettings s; s.keyShift = 1 + round % 20; s.masterVolume = 100 - round % 50; return s; };

    const Case cases[] = {
        { "the panel's effects", [&] (ORV1Processor& p, int round) { p.getEngine().effectsWord.store (SettingsWords::packEffects (effectsFor (round))); } },
        { "the panel's system settings", [&] (ORV1Processor& p, int round) { p.getEngine().systemWord.store (SettingsWords::packSystem (systemFor (round))); } },
        { "a performance load", [&] (ORV1Processor& p, int round)
          {
              p.applySettings (makeGm2DefaultParts(), effectsFor (round), systemFor (round), {});
          } },
        { "a restore", [&] (ORV1Processor& p, int round)
          {
              SynthState state;
              state.parts = makeGm2DefaultParts();
              state.effects = effectsFor (round);
              state.system = systemFor (round);
              juce::MemoryBlock block;
              writeStateBlock (state, block);
              p.setStateInformation (block.getData(), (int) block.getSize());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        AudioThread audio (h, 64);
        const bool setsEffects = c.name != std::string ("the panel's system settings");
        const bool setsSystem = c.name != std::string ("the panel's effects");
        int lost = 0;

        for (int round = 0; round < 100; ++round)
        {
            // The block that takes the reset may be under way: the store
            // comes at a varying moment of it.
            h.processor.requestReset();
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (round % 10 * 40);

            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();

            c.store (h.processor, round);
            audio.waitForBlocks (2);

            const auto effects = SettingsWords::unpackEffects (h.engine().effectsWord.load());
            const auto system = SettingsWords::unpackSystem (h.engine().systemWord.load());
            lost += (setsEffects && ! (effects == effectsFor (round))) || (setsSystem && ! (system == systemFor (round))) ? 1 : 0;

            // Played: the queue holds nothing of the reset or the store.
            while (h.processor.getNumQueuedMessages() > 0)
                audio.waitForBlocks (1);
        }

        EXPECT_EQ (lost, 0) << "of 100 rounds";
    }
}
