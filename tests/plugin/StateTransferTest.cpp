#include "editor/PartEditMessages.h"
#include "plugin/ParameterMessages.h"
#include "state/PerformanceFile.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
    int countMessages (const PartState& part)
    {
        juce::MidiBuffer buffer;
        addPartStateMessages (buffer, 1, part);
        return buffer.getNumEvents();
    }

    std::vector<std::array<int, 3>> controllersOf (const juce::MidiBuffer& buffer)
    {
        std::vector<std::array<int, 3>> result;
        for (const auto event : buffer)
        {
            const auto m = event.getMessage();
            if (m.isController())
                result.push_back ({ m.getChannel(), m.getControllerNumber(), m.getControllerValue() });
        }
        return result;
    }

    std::array<PartState, SynthState::numParts> partsWithLevel (int level)
    {
        auto parts = makeGm2DefaultParts();
        for (auto& p : parts)
            p.level = level;
        return parts;
    }
}

//==============================================================================
TEST (PartStateMessages, ADefaultPartTakes62MessagesAndAnEditedDrumNote30More)
{
    auto parts = makeGm2DefaultParts();
    EXPECT_EQ (countMessages (parts[0]), 62);
    EXPECT_EQ (countMessages (parts[9]), 62) << "a drum part at its kit's defaults";

    parts[9].drumNotes[38].pan = 20;
    EXPECT_EQ (countMessages (parts[9]), 92);

    parts[9].drumNotes[40].reverb = 0;
    EXPECT_EQ (countMessages (parts[9]), 122);

    // All six values of the edited note go out, pan among them.
    juce::MidiBuffer buffer;
    addPartStateMessages (buffer, 10, parts[9]);
    const auto ccs = controllersOf (buffer);
    int panNrpns = 0;
    for (size_t i = 0; i + 2 < ccs.size(); ++i)
        if (ccs[i][1] == 99 && ccs[i][2] == 28 && ccs[i + 1][2] == 38 && ccs[i + 2][2] == 20)
            ++panNrpns;
    EXPECT_EQ (panNrpns, 1);
    EXPECT_TRUE (std::all_of (ccs.begin(), ccs.end(), [] (const auto& c) { return c[0] == 10; }));
}

TEST (PartStateMessages, TuningAndDepthRpnsCarryTheirFourteenBitValues)
{
    struct Case { const char* field; int value; int rpn; int msb; int lsb; };
    const Case cases[] = {
        { "fine",      65,  1, 64, 82 },
        { "fine",      64,  1, 64,  0 },
        { "fine",      14,  1, 32,  0 },
        { "fine",     114,  1, 96,  0 },
        { "modDepth",  37,  5,  0, 64 },
        { "modDepth", 127,  5,  1, 92 },
        { "modDepth",   0,  5,  0,  0 },
        { "bendRange",  2,  0,  2,  0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.field) + " " + std::to_string (c.value));
        PartState part;
        if (std::string (c.field) == "fine")      part.fine = c.value;
        if (std::string (c.field) == "modDepth")  part.modDepth = c.value;
        if (std::string (c.field) == "bendRange") part.bendRange = c.value;

        juce::MidiBuffer buffer;
        addPartStateMessages (buffer, 1, part);
        const auto ccs = controllersOf (buffer);

        bool found = false;
        for (size_t i = 0; i + 3 < ccs.size(); ++i)
        {
            if (ccs[i][1] == 101 && ccs[i][2] == 0 && ccs[i + 1][1] == 100 && ccs[i + 1][2] == c.rpn)
            {
                EXPECT_EQ (ccs[i + 2][1], 6);
                EXPECT_EQ (ccs[i + 2][2], c.msb);
                EXPECT_EQ (ccs[i + 3][1], 38);
                EXPECT_EQ (ccs[i + 3][2], c.lsb);
                found = true;
            }
        }
        EXPECT_TRUE (found);
    }
}

TEST (PartStateMessages, BankSelectFollowsTheDrumFlag)
{
    auto firstController = [] (const PartState& part)
    {
        juce::MidiBuffer buffer;
        addPartStateMessages (buffer, 1, part);
        return controllersOf (buffer).front()[2];
    };

    PartState melodicOn120;
    melodicOn120.bankMsb = 120;
    EXPECT_EQ (firstController (melodicOn120), 121);

    PartState drumOn121;
    drumOn121.drum = true;
    EXPECT_EQ (firstController (drumOn121), 120);

    PartState other;
    other.bankMsb = 0;
    EXPECT_EQ (firstController (other), 121) << "made melodic first";
    EXPECT_EQ (countMessages (other), 64);
}

TEST (StateTransfer, AMelodicPartOnAnotherBankArrivesMelodic)
{
    // Part 10 of the engine is a drum part; the transfer's part 10 is melodic
    // on bank 0, which by itself would leave the drum flag as it was.
    ProcessorHarness h;
    auto parts = makeGm2DefaultParts();
    parts[9] = PartState{};
    parts[9].bankMsb = 0;
    parts[9].program = 16;

    h.processor.applyPartStates (parts);
    h.process();
    EXPECT_EQ (h.engine().getPartState (9), parts[9]);
}

//==============================================================================
TEST (EditorQueue, AFullQueueDropsAndTheNextBlockMakesRoom)
{
    ProcessorHarness h;
    auto level = [&] (int value) { return juce::MidiMessage::controllerEvent (1, 7, value); };

    for (int i = 0; i < ORV1Processor::editRoom; ++i)
        h.processor.queueMidi (level (1));

    h.processor.queueMidi (level (99));     // no room: dropped
    EXPECT_EQ (h.processor.getNumQueuedMessages(), ORV1Processor::editRoom);

    h.process();
    EXPECT_EQ (h.engine().getPartState (0).level, 1);

    h.processor.queueMidi (level (99));
    h.drain();
    EXPECT_EQ (h.engine().getPartState (0).level, 99);
}

TEST (EditorQueue, MessagesKeepTheirOrderAcrossTheEndOfTheRing)
{
    ProcessorHarness h;

    // Move the ring's positions close to its end.
    const int filler = ORV1Processor::queueCapacity - 40;
    for (int i = 0; i < filler; ++i)
        h.processor.queueMidi (juce::MidiMessage::controllerEvent (1, 7, 1));
    h.drain();

    // Drum-note NRPNs straddling the wrap: a message out of order would send
    // a value to another note or parameter.
    juce::MidiBuffer messages;
    for (int note = 35; note < 45; ++note)
        addNrpn (messages, 10, 28, note, note - 20);
    for (const auto event : messages)
        h.processor.queueMidi (event.getMessage());
    h.drain();

    const auto drums = h.engine().getPartState (9);
    for (int note = 35; note < 45; ++note)
        EXPECT_EQ (drums.drumNotes[(size_t) note].pan, note - 20) << "note " << note;
}

TEST (EditorQueue, AGroupThatFindsTooLittleRoomIsDroppedWhole)
{
    // Part of an NRPN would leave 88/34 selected (the host's next data entry
    // then moves the bass) or play the value without its closing null.
    juce::MidiBuffer edit;
    addNrpn (edit, 1, eqNrpnMsb, eqBandNrpn[0], 70);
    const auto size = edit.getNumEvents();

    for (int room = 0; room <= size; ++room)
    {
        SCOPED_TRACE ("room for " + std::to_string (room));
        ProcessorHarness h;

        const auto filler = ORV1Processor::editRoom - room;
        for (int i = 0; i < filler; ++i)
            h.processor.queueMidi (juce::MidiMessage::controllerEvent (2, 7, 1));

        h.processor.queueMidiGroup (edit);
        const auto fits = room == size;
        EXPECT_EQ (h.processor.getNumQueuedMessages(), filler + (fits ? size : 0));
        h.drain();

        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage::controllerEvent (1, 6, 52), 0);
        h.process (512, host);
        EXPECT_EQ (h.engine().getPartState (0).eqBass, fits ? 70 : 64);
    }
}

TEST (EditorQueue, ABlockNeverStartsOnHalfAGroup)
{
    // The audio thread starts a block the moment anything is queued: the
    // worst time for an edit that arrives message by message, whose block
    // would play the selection and leave the data entry to the next one,
    // behind whatever the host selects at its start. A group is seen whole,
    // so that block finds all of it and leaves nothing behind.
    juce::MidiBuffer groups[3];
    addNrpn (groups[0], 3, eqNrpnMsb, eqBandNrpn[2], 70);
    addRpn (groups[1], 3, 0, 12 * 128);
    for (const auto& m : { juce::MidiMessage::controllerEvent (3, 0, 121), juce::MidiMessage::controllerEvent (3, 32, 0),
                           juce::MidiMessage::programChange (3, 40) })
        groups[2].addEvent (m, 0);

    ProcessorHarness h;

    for (int round = 0; round < 300; ++round)
    {
        const auto& group = groups[round % 3];
        std::atomic<bool> waiting { false };
        int seen = 0, left = -1;

        std::thread audio ([&]
        {
            waiting.store (true);
            while ((seen = h.processor.getNumQueuedMessages()) == 0) {}
            h.process (64);
            left = h.processor.getNumQueuedMessages();
        });

        while (! waiting.load()) {}
        h.processor.queueMidiGroup (group);
        audio.join();

        ASSERT_EQ (seen, group.getNumEvents()) << "round " << round;
        ASSERT_EQ (left, 0) << "round " << round;
    }

    const auto part = h.engine().getPartState (2);
    EXPECT_EQ (part.eqTreble, 70);
    EXPECT_EQ (part.bendRange, 12);
    EXPECT_EQ (part.program, 40);
}

TEST (EditorQueue, ABlockNeverEndsItsShareInsideAnRpnOrNrpn)
{
    // One-frame blocks play 16 queued messages each, so the editor's
    // five-message NRPNs keep straddling blocks. What runs on the same channel
    // between two shares, a host-parameter NRPN opening the next block or the
    // host's own RPN set-up (left selected, as songs do), must neither take
    // the rest of an editor NRPN nor receive its value.
    struct Case { const char* name; bool moveHostEq; bool hostRpn; };
    const Case cases[] = {
        { "a host-parameter NRPN each block", true,  false },
        { "a host RPN each block",            false, true  },
        { "both",                             true,  true  },
    };

    constexpr int msbs[] = { 24, 25, 26, 28, 29, 30 };
    auto valueOf = [] (int note) { return 20 + note % 80; };
    auto fieldOf = [] (const DrumNote& d, int msb)
    {
        switch (msb)
        {
            case 24: return d.coarse;
            case 25: return d.fine;
            case 26: return d.level;
            case 28: return d.pan;
            case 29: return d.reverb;
            default: return d.chorus;
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;

        juce::RangedAudioParameter* eqBass = nullptr;
        for (auto& entry : h.processor.getHostParameters().entries)
            if (entry.parameter->paramID == "eqBass10")
                eqBass = entry.parameter;
        ASSERT_NE (eqBass, nullptr);

        juce::MidiBuffer editor;
        for (int note = 35; note <= 81; ++note)
            addNrpn (editor, 10, msbs[note % 6], note, valueOf (note));
        for (const auto event : editor)
            h.processor.queueMidi (event.getMessage());

        // The song sets its bend range and leaves RPN 0 selected: no null.
        juce::MidiBuffer host;
        if (c.hostRpn)
            for (const auto [cc, value] : { std::pair { 101, 0 }, { 100, 0 }, { 6, 12 }, { 38, 0 } })
                host.addEvent (juce::MidiMessage::controllerEvent (10, cc, value), 0);

        int blocks = 0;
        int bass = 64;
        while (h.processor.getNumQueuedMessages() > 0)
        {
            if (c.moveHostEq)
            {
                bass = bass == 60 ? 70 : 60;
                eqBass->setValue (eqBass->convertTo0to1 ((float) bass));
            }

            h.process (1, host);
            ASSERT_LT (++blocks, 100);
        }

        EXPECT_GT (blocks, 10);
        const auto drums = h.engine().getPartState (9);
        for (int note = 35; note <= 81; ++note)
            EXPECT_EQ (fieldOf (drums.drumNotes[(size_t) note], msbs[note % 6]), valueOf (note)) << "note " << note;

        EXPECT_EQ (drums.eqBass, bass);
        EXPECT_EQ (drums.bendRange, c.hostRpn ? 12 : 2);
    }
}

TEST (EditorQueue, ABlockNeverEndsItsShareBetweenABankSelectAndItsProgramChange)
{
    // 64-frame blocks play 128 queued messages each. Part 1's instrument
    // choice, queued whole or within a transfer, lies where a share ends;
    // the host selects bank 0/0 on channel 1 in that block without a program
    // change. The choice must arrive whole: neither the host's bank with the
    // editor's program nor the other way round.
    PartState chosen = makeGm2DefaultParts()[0];
    chosen.bankMsb = 121;
    chosen.bankLsb = 1;
    chosen.program = 4;

    for (const bool asTransfer : { false, true })
    {
        for (const int ahead : { 125, 126, 127 })
        {
            SCOPED_TRACE ((asTransfer ? "transfer, " : "group, ") + std::to_string (ahead) + " messages ahead");
            ProcessorHarness h;

            for (int i = 0; i < ahead; ++i)
                h.processor.queueMidi (juce::MidiMessage::controllerEvent (2, 7, 1));

            if (asTransfer)
            {
                auto parts = makeGm2DefaultParts();
                parts[0] = chosen;
                h.processor.applyPartStates (parts);
            }
            else
            {
                juce::MidiBuffer choice;
                choice.addEvent (juce::MidiMessage::controllerEvent (1, 0, 121), 0);
                choice.addEvent (juce::MidiMessage::controllerEvent (1, 32, 1), 0);
                choice.addEvent (juce::MidiMessage::programChange (1, 4), 0);
                h.processor.queueMidiGroup (choice);
            }

            juce::MidiBuffer host;
            host.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 10);
            host.addEvent (juce::MidiMessage::controllerEvent (1, 32, 0), 10);
            h.process (64, host);
            h.drain (64);

            const auto part = h.engine().getPartState (0);
            EXPECT_EQ (part.bankMsb, 121);
            EXPECT_EQ (part.bankLsb, 1);
            EXPECT_EQ (part.program, 4);
        }
    }
}

TEST (EditorQueue, AGroupAsLongAsAPartResetArrivesWholeInOneBlock)
{
    // "Reset part" on the drum part with its kit chosen again: the longest
    // group the editor sends, most of it controllers that no RPN or bank
    // select rule holds together. 64-frame blocks; the host turns part 10's
    // resonance down and its portamento on in the first of them. Whatever
    // the group's place in the queue, the host's two edits land on the same
    // side of it: both before (the group plays in a later block) or both
    // after (the group plays whole in this one), never one on each side.
    const auto kit = makeGm2DefaultParts()[9];
    juce::MidiBuffer reset;
    addPartResetMessages (reset, 9);
    addKitReselectMessages (reset, 9, kit);
    ASSERT_GT (reset.getNumEvents(), 50);

    for (const int ahead : { 0, 60, 100, 120, 126 })
    {
        SCOPED_TRACE (std::to_string (ahead) + " messages ahead");
        ProcessorHarness h;

        for (int i = 0; i < ahead; ++i)
            h.processor.queueMidi (juce::MidiMessage::controllerEvent (2, 7, 1));

        h.processor.queueMidiGroup (reset);

        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage::controllerEvent (10, 71, 0), 10);
        host.addEvent (juce::MidiMessage::controllerEvent (10, 65, 127), 10);
        h.process (64, host);
        h.drain (64);

        const auto part = h.engine().getPartState (9);
        const auto hostAfterGroup = part.resonance == 0 && part.portamento;
        EXPECT_TRUE (hostAfterGroup || (part.resonance == 64 && ! part.portamento))
            << "resonance " << part.resonance << ", portamento " << (part.portamento ? "on" : "off");
        EXPECT_TRUE (hostAfterGroup || ahead > 0) << "at the head of the queue, the group plays in the first block";
        EXPECT_EQ (part.bankMsb, 120);
        EXPECT_EQ (part.program, kit.program);
    }
}

//==============================================================================
TEST (StateTransfer, SnapshotsShowATransferUntilTheEnginePlaysIt)
{
    ProcessorHarness h;
    h.processor.applyPartStates (partsWithLevel (42));

    EXPECT_EQ (h.engine().getPartState (0).level, 100);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 42) << "before any block";

    h.process();
    EXPECT_EQ (h.engine().getPartState (0).level, 42);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 42);

    // Once played, a snapshot follows the engine again.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 77), 0);
    h.process (512, host);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
}

TEST (StateTransfer, ATransferMadeWhileStoppedWaitsForTheStart)
{
    ProcessorHarness h (false);
    auto parts = partsWithLevel (42);
    parts[9].drumNotes[38].pan = 10;
    h.processor.applyPartStates (parts);

    h.process();                     // no synthesiser yet: the transfer stays queued
    EXPECT_EQ (h.engine().getPartState (0).level, 100);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 42);
    EXPECT_GT (h.processor.getNumQueuedMessages(), 0);

    h.prepare();
    h.process();
    EXPECT_EQ (h.engine().getPartState (0).level, 42);
    EXPECT_EQ (h.engine().getPartState (9).drumNotes[38].pan, 10);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 77), 0);
    h.process (512, host);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77) << "the transfer counts as played";
}

TEST (StateTransfer, TheLargestTransferDrainsABoundedShareABlockAndStaysPendingToItsEnd)
{
    // Every key of every part edited: 62432 messages. However long the block,
    // it plays no more than its share of them; until the last has played,
    // snapshots keep the transfer whole although the engine holds part of it.
    auto parts = makeGm2DefaultParts();

    for (auto& part : parts)
    {
        part.drum = true;
        part.bankMsb = 120;
        part.resetDrumNotes();
        for (auto& note : part.drumNotes)
            note.fine = 100;
    }

    struct Case { int blockSize; double rate; };
    const Case cases[] = { { 512, 48000.0 }, { 64, 48000.0 }, { 1, 48000.0 }, { 8192, 48000.0 }, { 512, 192000.0 } };

    for (const auto [blockSize, rate] : cases)
    {
        SCOPED_TRACE (std::to_string (blockSize) + " frames at " + std::to_string (rate));
        ProcessorHarness h (true, rate);
        h.processor.applyPartStates (parts);

        auto waiting = h.processor.getNumQueuedMessages();
        ASSERT_EQ (waiting, SynthState::numParts * (62 + 128 * 30));
        int blocks = 0;

        while (waiting > 0)
        {
            h.process (blockSize);
            ++blocks;

            const auto left = h.processor.getNumQueuedMessages();
            ASSERT_LE (waiting - left, ORV1Processor::drainLimit (blockSize, rate) + ORV1Processor::maxSequenceTail);
            ASSERT_GT (waiting - left, 0);
            waiting = left;

            if (waiting > 0)
                ASSERT_EQ (h.processor.getSynthState().parts, parts) << "a snapshot after block " << blocks;
        }

        EXPECT_GT (blocks, 1);

        for (int p = 0; p < SynthState::numParts; ++p)
            for (int n = 0; n < PartState::numDrumNotes; ++n)
                ASSERT_EQ (h.engine().getPartState (p).drumNotes[(size_t) n].fine, 100) << "part " << p << " note " << n;

        // Played: snapshots follow the engine again.
        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 77), 0);
        h.process (blockSize, host);
        EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
    }
}

TEST (StateTransfer, ApplySettingsSetsWordsOutputsAndPartsOnly)
{
    ProcessorHarness h;
    h.engine().muted[3] = true;
    h.engine().soloed[5] = true;
    h.processor.uiScale = 1.5;
    h.processor.displayColour = 2;

    EffectSettings effects;
    effects.reverbType = 8;
    effects.chorusOn = false;
    SystemSettings system;
    system.keyShift = -5;
    std::array<int, SynthState::numParts> outputs {};
    outputs[0] = 7;
    outputs[1] = -1;
    outputs[2] = 2;

    h.processor.applySettings (partsWithLevel (64), effects, system, outputs);
    h.process();

    const auto state = h.processor.getSynthState();
    EXPECT_EQ (state.effects, effects);
    EXPECT_EQ (state.system, system);
    EXPECT_EQ (state.output[0], 3);
    EXPECT_EQ (state.output[1], 0);
    EXPECT_EQ (state.output[2], 2);
    EXPECT_EQ (state.parts[4].level, 64);
    EXPECT_TRUE (state.mute[3]);
    EXPECT_TRUE (state.solo[5]);
    EXPECT_EQ (state.uiScale, 1.5);
    EXPECT_EQ (state.displayColour, 2);
}

TEST (StateTransfer, ATransferThatFindsNoRoomWaitsWholeForTheTimer)
{
    ProcessorHarness h;

    for (int i = 0; i < ORV1Processor::queueCapacity - 500; ++i)
        h.processor.queueMidi (juce::MidiMessage::controllerEvent (1, 7, 1));

    h.processor.applyPartStates (partsWithLevel (42));
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 42);

    h.process();                                // plays what waited before the transfer
    EXPECT_EQ (h.engine().getPartState (0).level, 1) << "no part of the transfer was queued";
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 42);

    h.processor.queueWaitingTransfer();         // the timer's turn
    h.drain();
    EXPECT_EQ (h.engine().getPartState (0).level, 42);
    EXPECT_EQ (h.engine().getPartState (15).level, 42);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 77), 0);
    h.process (512, host);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
}

TEST (StateTransfer, APerformanceLoadedTwiceWithNoBlocksIsShownAndSavedAsTheEngineReadsIt)
{
    // Every part carries 128 drum-note records; only part 10 is a drum part,
    // so the engine keeps them there alone. The second load finds no room
    // behind the first and waits for the timer.
    const auto folder = createTemporaryFolder ("orvanta-twice");
    auto written = SynthState{};
    written.parts = makeGm2DefaultParts();

    for (auto& part : written.parts)
        for (auto& note : part.drumNotes)
            note.pan = 3;

    const auto file = folder.getChildFile ("Every key.orvperf");
    ASSERT_TRUE (writePerformance (written, file));

    struct Case { const char* name; int firstLevel, secondLevel; };
    const Case cases[] = { { "the same file twice", 100, 100 }, { "another file second", 90, 110 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;

        for (const auto level : { c.firstLevel, c.secondLevel })
        {
            auto loaded = readPerformance (file);
            ASSERT_TRUE (loaded.has_value());

            for (auto& part : loaded->parts)
                part.level = level;

            h.processor.applySettings (loaded->parts, loaded->effects, loaded->system, loaded->output);
        }

        const auto shown = h.processor.getSynthState().parts;
        const auto saveFile = folder.getChildFile (juce::String (c.name) + ".orvperf");
        ASSERT_TRUE (writePerformance (h.processor.getSynthState(), saveFile));
        const auto saved = readPerformance (saveFile);
        ASSERT_TRUE (saved.has_value());

        for (int p = 0; p < SynthState::numParts; ++p)
        {
            int edited = 0;

            for (int n = 0; n < PartState::numDrumNotes; ++n)
                edited += saved->parts[(size_t) p].isDrumNoteAtDefault (n) ? 0 : 1;

            EXPECT_EQ (edited, p == 9 ? 128 : 0) << "drum-note records saved for part " << p + 1;
            EXPECT_EQ (saved->parts[(size_t) p].level, c.secondLevel) << "part " << p + 1;
        }

        // The timer queues the waiting load once blocks have made room.
        for (int i = 0; i < 3; ++i)
        {
            h.processor.queueWaitingTransfer();
            h.drain();
        }

        for (int p = 0; p < SynthState::numParts; ++p)
            EXPECT_TRUE (h.engine().getPartState (p) == shown[(size_t) p]) << "part " << p + 1 << " as the engine holds it";
    }

    folder.deleteRecursively();
}

TEST (StateTransfer, AnEditMadeWhileATransferWaitsForRoomComesAfterIt)
{
    ProcessorHarness h;

    for (int i = 0; i < ORV1Processor::queueCapacity - 500; ++i)
        h.processor.queueMidi (juce::MidiMessage::controllerEvent (1, 7, 1));

    h.processor.applyPartStates (partsWithLevel (42));
    h.processor.queueMidi (juce::MidiMessage::controllerEvent (1, 7, 77));
    h.processor.queueMidi (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
    EXPECT_EQ (h.processor.getSynthState().parts[1].level, 42);

    for (int i = 0; i < 3; ++i)
    {
        h.processor.queueWaitingTransfer();     // the timer's turn
        h.drain();
    }

    EXPECT_EQ (h.engine().getPartState (0).level, 77);
    EXPECT_EQ (h.engine().getPartState (1).level, 42);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
}
