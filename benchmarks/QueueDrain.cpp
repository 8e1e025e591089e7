/*
 * Measures how long the processor takes to take in a whole set of part states handed over from the
 * message thread. The steps are: build and prepare a processor, play eight silent blocks, and
 * build the target parts. It then hands them over either directly or as a serialised state block,
 * timing only that call. After that it plays and times one block at a time until every engine part
 * equals its target. The run fails if the FluidSynth library or the synth is missing, or if a
 * minute of audio passes first.
 */
#include "QueueDrain.h"

#include "plugin/ORV1Processor.h"
#include "state/StateBlock.h"

#include <chrono>
#include <memory>

namespace
{
    using Parts = std::array<PartState, SynthState::numParts>;

    // Parts whose every key is off its default, on drum parts numbered from
    // the first: the largest transfer takes all 16, the restore two (with
    // 112 keys each, as a project with two edited kits).
    Parts editedParts (int drumParts, int keysEdited)
    {
        // Part 0 gets level 60 and pan 20, and each later part one more level and five more pan,
        // so every part differs from its neighbours.
        auto parts = makeGm2DefaultParts();

        for (int p = 0; p < SynthState::numParts; ++p)
        {
            auto& part = parts[(size_t) p];
            part.level = 60 + p;
            part.pan = 20 + 5 * p;

            // This is tested on the default part, so a default drum part beyond drumParts keeps
            // its own program.
            if (! part.drum)
                part.program = p * 7;

            if (p < drumParts)
            {
                part.drum = true;
                part.bankMsb = 120;
                part.program = 0;
                // Only keys below keysEdited are changed; the rest keep what resetDrumNotes gives
                // them.
                part.resetDrumNotes();

                for (int n = 0; n < keysEdited; ++n)
                    part.drumNotes[(size_t) n].fine = 100;
            }
        }

        return parts;
    }

    int drumPartsOf (QueueDrain::Transfer t)    { return t == QueueDrain::Transfer::largest ? SynthState::numParts : 2; }
    int keysEditedOf (QueueDrain::Transfer t)   { return t == QueueDrain::Transfer::largest ? PartState::numDrumNotes : 112; }
}

int QueueDrain::messagesOf (Transfer transfer)
{
    // With 16 parts the restore counts 16 * 62 + 2 * 112 * 30 = 992 + 6720 = 7712 messages.
    return SynthState::numParts * 62 + drumPartsOf (transfer) * keysEditedOf (transfer) * 30;
}

QueueDrain::Result QueueDrain::run (Transfer transfer, double sampleRate, int blockSize)
{
    Result result;

    // Without the library, the result comes back with ok false and the load error.
    if (FluidSynthApi::get() == nullptr)
    {
        result.error = FluidSynthApi::loadError();
        return result;
    }

    auto processor = std::make_unique<ORV1Processor>();
    processor->enableAllBuses();
    processor->prepareToPlay (sampleRate, blockSize);
    auto& engine = processor->getEngine();

    // The synth can still be null after prepareToPlay, so this is checked before any block is
    // played.
    if (engine.synth == nullptr)
    {
        result.error = engine.getStatusText();
        return result;
    }

    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer noEvents;

    // A few blocks first, so that the synthesiser's first passes are not counted.
    for (int i = 0; i < 8; ++i)
        processor->processBlock (buffer, noEvents);

    using Clock = std::chrono::steady_clock;
    auto seconds = [] (Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double> (to - from).count(); };

    // The parts are built before the clock starts, so building them is not counted as queueing.
    const auto parts = editedParts (drumPartsOf (transfer), keysEditedOf (transfer));
    const auto queueStart = Clock::now();

    // The restore serialises the state with writeStateBlock, so the timed span includes handing
    // over and parsing the block as well.
    if (transfer == Transfer::largest)
    {
        processor->applyPartStates (parts);
    }
    else
    {
        SynthState state;
        state.parts = parts;
        juce::MemoryBlock block;
        writeStateBlock (state, block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    result.queueSeconds = seconds (queueStart, Clock::now());
    result.messages = messagesOf (transfer);

    // This compares every engine part with its target, and one differing part is enough to keep
    // draining.
    auto engineHoldsTransfer = [&]
    {
        for (int p = 0; p < SynthState::numParts; ++p)
            if (engine.getPartState (p) != parts[(size_t) p])
                return false;

        return true;
    };

    // However long the drain takes, it ends within a minute of audio.
    const auto maxBlocks = (int) (60.0 * sampleRate / blockSize);

    // The test runs before each block, so a transfer already held leaves blockSeconds empty.
    while (! engineHoldsTransfer())
    {
        // At 44.1 kHz with 512-sample blocks, maxBlocks is (int) 5167.97 = 5167.
        if ((int) result.blockSeconds.size() >= maxBlocks)
        {
            result.error = "the engine did not receive the whole transfer";
            return result;
        }

        const auto before = Clock::now();
        processor->processBlock (buffer, noEvents);
        // Only the processBlock call is timed, not the comparison that follows.
        result.blockSeconds.push_back (seconds (before, Clock::now()));
    }

    result.ok = true;
    return result;
}
