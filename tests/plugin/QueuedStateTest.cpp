/*
 * Checks that the processor's snapshots, from getSynthState and from getStateInformation, already
 * include every edit, load and reset still waiting in its queue. It also checks that the engine
 * holds exactly those parts once blocks have played the queue. Tests drive a ProcessorHarness
 * through queueMidi, queueMidiGroup, applySettings, applyPartStates and requestReset, take
 * snapshots with no block between, then drain and compare with what the engine reports part by
 * part. Some tests start the engine late, fill the queue almost to capacity, or mix in the host's
 * own MIDI. These cover edits split across a start, transfers waiting for room, and resets that
 * arrive mid-transfer.
 */
#include "editor/PartEditMessages.h"
#include "engine/SettingsWords.h"
#include "plugin/ParameterMessages.h"
#include "state/StateBlock.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A snapshot (what the panel shows, a performance save, the host's saved
// state) is the engine's state with everything queued for it, whether or
// not blocks run: a host with its audio engine stopped leaves edits waiting
// in the queue, and they must neither vanish from a save nor change when
// blocks start at last.

namespace
{
    using Parts = std::array<PartState, SynthState::numParts>;

    // Reads each part back from the engine itself, which shows what blocks have actually played
    // rather than what the processor's snapshot claims.
    Parts engineParts (SoundEngine& engine)
    {
        Parts parts;

        for (int p = 0; p < SynthState::numParts; ++p)
            parts[(size_t) p] = engine.getPartState (p);

        return parts;
    }

    /** Where two sets of parts differ, briefly; empty when they are equal. */
    std::string difference (const Parts& shown, const Parts& expected)
    {
        // Returns nothing when the values are equal; otherwise returns the field's name, the shown
        // value and then the expected one.
        auto field = [] (const char* name, int x, int y)
        {
            return x == y ? std::string() : " " + std::string (name) + " " + std::to_string (x) + " for " + std::to_string (y);
        };

        auto bank = [] (const PartState& a, const PartState& b)
        {
            auto text = [] (const PartState& p) { return std::to_string (p.bankMsb) + "/" + std::to_string (p.bankLsb); };
            return a.bankMsb == b.bankMsb && a.bankLsb == b.bankLsb ? std::string() : " bank " + text (a) + " for " + text (b);
        };

        std::string text;

        for (size_t p = 0; p < shown.size(); ++p)
        {
            const auto& a = shown[p];
            const auto& b = expected[p];

            // A part that differs only in a field not listed here still adds its number with
            // nothing after it, so such a mismatch still fails the empty-string check.
            if (! (a == b))
                text += "part " + std::to_string (p + 1) + ":"
                      + bank (a, b)
                      + field ("program", a.program, b.program) + field ("drum", a.drum, b.drum)
                      + field ("level", a.level, b.level) + field ("pan", a.pan, b.pan)
                      + field ("eq bass", a.eqBass, b.eqBass) + field ("fine", a.fine, b.fine)
                      + (a.drumNotes == b.drumNotes ? "" : " drum notes") + "; ";
        }

        return text;
    }

    // Saves through the host's path and reads the block back. An unreadable block gives a default
    // SynthState, so comparisons against edited values then fail visibly.
    SynthState savedState (ORV1Processor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return readStateBlock (block.getData(), (int) block.getSize()).value_or (SynthState{});
    }

    // Makes one queueMidi call per event, in buffer order.
    void queueAll (ORV1Processor& processor, const juce::MidiBuffer& messages)
    {
        for (const auto event : messages)
            processor.queueMidi (event.getMessage());
    }

    juce::MidiMessage controller (int channel, int number, int value)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    /** Every part a drum part with every key's fine tune edited: a transfer
        of 62432 messages, which blocks play in many shares. */
    Parts partsThatTakeManyBlocks()
    {
        // Starting from the GM2 defaults, each part becomes a drum part on bank 120 at level 42.
        // Its drum notes are reset before each note's fine tune is set.
        auto parts = makeGm2DefaultParts();

        for (auto& part : parts)
        {
            part.drum = true;
            part.bankMsb = 120;
            part.level = 42;
            part.resetDrumNotes();

            for (auto& note : part.drumNotes)
                note.fine = 100;
        }

        return parts;
    }
}

//==============================================================================
TEST (QueuedState, EditsAndALoadMadeWhileNoBlockRunsAreSnapshotSavedAndThenPlayed)
{
    ProcessorHarness h;     // prepared, as a host that has stopped its audio engine leaves it

    // Channel 3 is parts[2] and controller 7 sets its level. No block runs, yet both snapshots
    // must show the change.
    h.processor.queueMidi (controller (3, 7, 50));
    EXPECT_EQ (h.processor.getSynthState().parts[2].level, 50);
    EXPECT_EQ (savedState (h.processor).parts[2].level, 50) << "the host's saved state";

    // A performance load, then edits made after it.
    auto loaded = makeGm2DefaultParts();
    loaded[2].level = 90;
    loaded[5].program = 40;
    loaded[9].drumNotes[38].pan = 12;
    EffectSettings effects;
    effects.reverbType = 3;
    SystemSettings system;
    system.keyShift = -2;
    std::array<int, SynthState::numParts> outputs {};
    outputs[4] = 1;
    // The expected parts below are the loaded ones, so the earlier level 50 for parts[2] gives way
    // to the load's 90.
    h.processor.applySettings (loaded, effects, system, outputs);

    // Part 6's pan goes to 20, then an equaliser NRPN for channel 10 is queued as one group.
    h.processor.queueMidi (controller (6, 10, 20));
    juce::MidiBuffer eq;
    addNrpn (eq, 10, eqNrpnMsb, eqBandNrpn[0], 70);
    h.processor.queueMidiGroup (eq);

    auto expected = loaded;
    expected[5].pan = 20;
    expected[9].eqBass = 70;

    EXPECT_EQ (difference (h.processor.getSynthState().parts, expected), "");
    const auto saved = savedState (h.processor);
    EXPECT_EQ (difference (saved.parts, expected), "");
    EXPECT_EQ (saved.effects, effects);
    EXPECT_EQ (saved.system, system);
    EXPECT_EQ (saved.output, outputs);

    // The blocks that come at last play exactly what was shown and saved.
    h.drain();
    EXPECT_EQ (difference (engineParts (h.engine()), expected), "");
    EXPECT_EQ (difference (h.processor.getSynthState().parts, expected), "");

    // An edit after the host's own MIDI starts from what that MIDI changed.
    juce::MidiBuffer host;
    host.addEvent (controller (1, 7, 77), 0);
    // The host's MIDI in this block sets part 1's level to 77. The pan edit queued after it must
    // apply on top of that state.
    h.process (512, host);
    h.processor.queueMidi (controller (3, 10, 30));
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
    EXPECT_EQ (h.processor.getSynthState().parts[2].pan, 30);
}

TEST (QueuedState, EveryKindOfEditShowsAtOnceAsTheEngineWillHoldIt)
{
    // Each edit is queued while no block runs: the snapshot must show it
    // exactly as the engine holds it once a block has played it, clamps,
    // conversions and ignored messages included. The cases build on each
    // other, so later ones start from parts the earlier ones changed.
    struct Case
    {
        const char* name;
        std::function<void (juce::MidiBuffer&)> add;
    };

    // `message` adds a formed message at time 0; `raw` adds the given bytes as they are, so
    // malformed messages can be queued.
    auto message = [] (juce::MidiBuffer& b, const juce::MidiMessage& m) { b.addEvent (m, 0); };
    auto raw = [] (juce::MidiBuffer& b, std::initializer_list<uint8_t> bytes)
    {
        b.addEvent (bytes.begin(), (int) bytes.size(), 0);
    };

    // Controller numbers follow the MIDI standard: 7 level, 10 pan, 91 and 93 sends, 0 and 32 bank
    // select, 99 and 98 NRPN, 101 and 100 RPN, 6 and 38 data entry, 121 reset all controllers, 126
    // and 127 mono and poly. Some cases spread one parameter's messages over two cases, so the
    // selection made in one must carry into the next.
    const Case cases[] = {
        { "level, pan and sends", [&] (auto& b) { for (auto [cc, v] : { std::pair { 7, 50 }, { 10, 3 }, { 91, 127 }, { 93, 9 } }) message (b, controller (3, cc, v)); } },
        { "sound controllers",    [&] (auto& b) { for (int cc = 71; cc <= 78; ++cc) message (b, controller (3, cc, cc - 40)); } },
        { "a variation",          [&] (auto& b) { message (b, controller (3, 0, 121)); message (b, controller (3, 32, 1)); message (b, juce::MidiMessage::programChange (3, 4)); } },
        { "a drum set",           [&] (auto& b) { message (b, controller (3, 0, 120)); message (b, controller (3, 32, 0)); message (b, juce::MidiMessage::programChange (3, 16)); } },
        { "drum notes",           [&] (auto& b) { for (int msb = 24; msb <= 30; ++msb) addNrpn (b, 3, msb, 38, 5 + msb); } },
        { "drum notes, melodic",  [&] (auto& b) { addNrpn (b, 4, 26, 38, 5); } },
        { "another bank",         [&] (auto& b) { PartState p; p.bankMsb = 0; p.program = 33; addPartStateMessages (b, 3, p); } },
        { "bank select alone",    [&] (auto& b) { message (b, controller (5, 0, 120)); } },
        { "its program change",   [&] (auto& b) { message (b, juce::MidiMessage::programChange (5, 8)); } },
        { "equaliser clamped",    [&] (auto& b) { addNrpn (b, 3, 88, 32, 64); addNrpn (b, 3, 88, 34, 100); addNrpn (b, 3, 88, 39, 0); addNrpn (b, 3, 88, 36, 70); } },
        { "ranges and tuning",    [&] (auto& b) { addRpn (b, 3, 0, 30 << 7); addRpn (b, 3, 1, 9000); addRpn (b, 3, 2, 5 << 7); addRpn (b, 3, 5, 1000); } },
        { "data entry MSB only",  [&] (auto& b) { message (b, controller (3, 101, 0)); message (b, controller (3, 100, 1)); message (b, controller (3, 6, 80)); } },
        { "then its LSB",         [&] (auto& b) { message (b, controller (3, 38, 100)); } },
        { "an open NRPN",         [&] (auto& b) { message (b, controller (3, 99, 88)); message (b, controller (3, 98, 39)); message (b, controller (3, 6, 60)); } },
        { "more data for it",     [&] (auto& b) { message (b, controller (3, 6, 58)); } },
        { "and a data LSB",       [&] (auto& b) { message (b, controller (3, 38, 0)); message (b, controller (3, 99, 88)); message (b, controller (3, 98, 34));
                                                  message (b, controller (3, 6, 70)); message (b, controller (3, 38, 0)); } },
        { "closed again",         [&] (auto& b) { message (b, controller (3, 101, 127)); message (b, controller (3, 100, 127)); message (b, controller (3, 6, 10)); } },
        { "mono and portamento",  [&] (auto& b) { message (b, controller (7, 126, 1)); message (b, controller (7, 5, 90)); message (b, controller (7, 65, 64)); } },
        { "controllers reset",    [&] (auto& b) { message (b, controller (7, 121, 0)); } },
        { "a reset closes an RPN", [&] (auto& b) { for (auto [cc, v] : { std::pair { 101, 0 }, { 100, 0 }, { 6, 5 }, { 121, 0 }, { 6, 20 } }) message (b, controller (4, cc, v)); } },
        { "and an NRPN",          [&] (auto& b) { for (auto [cc, v] : { std::pair { 99, 88 }, { 98, 34 }, { 6, 60 }, { 121, 0 }, { 6, 70 } }) message (b, controller (4, cc, v)); } },
        { "poly again",           [&] (auto& b) { message (b, controller (7, 127, 0)); } },
        { "a part's reset",       [&] (auto& b) { addPartResetMessages (b, 2); } },
        { "a kit chosen again",   [&] (auto& b) { PartState kit; kit.program = 16; addKitReselectMessages (b, 2, kit); } },
        { "notes and wheels",     [&] (auto& b) { message (b, juce::MidiMessage::noteOn (8, 60, (juce::uint8) 90)); message (b, juce::MidiMessage::pitchWheel (8, 100));
                                                  message (b, juce::MidiMessage::channelPressureChange (8, 30)); message (b, juce::MidiMessage::noteOff (8, 60)); } },
        { "damaged messages",     [&] (auto& b) { raw (b, { 0xb2, 0x87, 5 }); raw (b, { 0xb2, 7, 0x90 }); raw (b, { 0xc2, 0x85 }); raw (b, { 0xb2 }); raw (b, { 0x07, 9, 9 }); } },
        { "system messages",      [&] (auto& b) { raw (b, { 0xf8 }); raw (b, { 0xf2, 1, 2 }); } },
        { "GM2 reset by NRPN",    [&] (auto& b) { addNrpn (b, 1, 88, 127, 0); } },
        { "bank select, reset",   [&] (auto& b) { message (b, controller (6, 0, 120)); addNrpn (b, 1, 88, 127, 0); message (b, juce::MidiMessage::programChange (6, 8)); } },
        { "after the reset",      [&] (auto& b) { message (b, juce::MidiMessage::programChange (10, 25)); addNrpn (b, 10, 28, 40, 1); } },
    };

    // One harness serves all cases, so the state each case leaves behind is where the next one
    // begins.
    ProcessorHarness h;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiBuffer messages;
        c.add (messages);
        queueAll (h.processor, messages);

        // This snapshot is taken before any block, so it can only come from the queue.
        const auto shown = h.processor.getSynthState().parts;
        h.drain();
        const auto played = engineParts (h.engine());

        // The snapshot taken before draining must equal what the engine then holds, and so must
        // one taken afterwards.
        EXPECT_EQ (difference (shown, played), "") << "shown before the block";
        EXPECT_EQ (difference (h.processor.getSynthState().parts, played), "") << "once played";
    }
}

//==============================================================================
TEST (QueuedState, AResetPressedWhileATransferPlaysInSharesLeavesEveryPartReset)
{
    ProcessorHarness h;
    const auto defaults = makeGm2DefaultParts();

    // The transfer is too large for one block, so after one process only its first share has
    // played.
    h.processor.applyPartStates (partsThatTakeManyBlocks());
    h.process();
    ASSERT_GT (h.processor.getNumQueuedMessages(), 0) << "the transfer is still being played";
    ASSERT_EQ (h.engine().getPartState (0).level, 42) << "its first share is";

    // Effects are changed directly in the engine's packed word before the reset; the snapshot must
    // then show them back at their defaults.
    h.engine().effectsWord.store (SettingsWords::packEffects ([] { EffectSettings e; e.reverbType = 5; return e; }()));
    // The reset is only requested here; no block runs until the drain.
    h.processor.requestReset();

    // Shown and saved at once, before any block has taken the reset.
    EXPECT_EQ (difference (h.processor.getSynthState().parts, defaults), "");
    EXPECT_EQ (difference (savedState (h.processor).parts, defaults), "");
    EXPECT_EQ (h.processor.getSynthState().effects, EffectSettings{});

    // What is done after the reset stays.
    h.processor.queueMidi (controller (2, 7, 60));
    EffectSettings later;
    later.chorusType = 4;
    h.engine().effectsWord.store (SettingsWords::packEffects (later));
    auto expected = defaults;
    expected[1].level = 60;
    EXPECT_EQ (difference (h.processor.getSynthState().parts, expected), "");

    h.drain();
    EXPECT_EQ (difference (engineParts (h.engine()), expected), "") << "no part of the transfer plays after the reset";
    EXPECT_EQ (difference (h.processor.getSynthState().parts, expected), "");
    EXPECT_EQ (h.processor.getSynthState().effects, later);
}

TEST (QueuedState, AResetEndsATransferStillWaitingForRoom)
{
    ProcessorHarness h;

    // Fills the queue to within 500 messages of capacity, so the part transfer below has to wait
    // for room.
    for (int i = 0; i < ORV1Processor::queueCapacity - 500; ++i)
        h.processor.queueMidi (controller (1, 7, 1));

    auto parts = makeGm2DefaultParts();
    parts[4].level = 42;
    h.processor.applyPartStates (parts);
    // The snapshot shows the transfer although it is not yet in the queue.
    ASSERT_EQ (h.processor.getSynthState().parts[4].level, 42) << "waiting for room";

    // The reset comes while the transfer waits. Neither later queueWaitingTransfer call may let it
    // in, or parts[4] would end at 42 instead of its default.
    h.processor.requestReset();
    h.processor.queueWaitingTransfer();     // the timer's turn
    h.drain();
    h.processor.queueWaitingTransfer();
    h.drain();

    EXPECT_EQ (difference (engineParts (h.engine()), makeGm2DefaultParts()), "");
    EXPECT_EQ (difference (h.processor.getSynthState().parts, makeGm2DefaultParts()), "");
}

// An idle host reads the panel again and again with no block between: each
// snapshot shows what was asked for since the one before it.
TEST (QueuedState, EachSnapshotWithNoBlockBetweenShowsWhatWasAskedForSinceTheLast)
{
    {
        // Host MIDI sets part 1's level to 20 in a block. The reset requested afterwards must show
        // the default 100 through both getSynthState and getPartState with no block between.
        SCOPED_TRACE ("a reset");
        ProcessorHarness h;
        juce::MidiBuffer host;
        host.addEvent (controller (1, 7, 20), 0);
        h.process (512, host);
        ASSERT_EQ (h.processor.getSynthState().parts[0].level, 20);

        h.processor.requestReset();
        EXPECT_EQ (h.processor.getSynthState().parts[0].level, 100);
        EXPECT_EQ (h.processor.getPartState (0).level, 100);
    }

    {
        SCOPED_TRACE ("a second load and an edit, each waiting for room");
        ProcessorHarness h;

        // As above, the queue is nearly filled so each load below waits for room.
        for (int i = 0; i < ORV1Processor::queueCapacity - 500; ++i)
            h.processor.queueMidi (controller (1, 7, 1));

        auto first = makeGm2DefaultParts(), second = makeGm2DefaultParts();

        for (auto& p : first)
            p.level = 90;

        for (auto& p : second)
            p.level = 110;

        h.processor.applyPartStates (first);
        ASSERT_EQ (h.processor.getSynthState().parts[1].level, 90);

        // A second load made while the first still waits replaces it in the snapshot, and the edit
        // queued behind it applies on top.
        h.processor.applyPartStates (second);
        EXPECT_EQ (h.processor.getSynthState().parts[1].level, 110) << "the second load";

        h.processor.queueMidi (controller (2, 7, 33));
        EXPECT_EQ (h.processor.getSynthState().parts[1].level, 33) << "the edit behind it";
    }
}

TEST (QueuedState, EditsWaitingForAStoppedEngineAreSavedAndPlayedByItsStart)
{
    // No synthesiser yet: a host that restores a project and lets the user
    // edit before it activates the plug-in.
    ProcessorHarness h (false);
    h.processor.queueMidi (controller (3, 7, 50));
    h.process();                                // dropped by the stopped engine
    EXPECT_EQ (savedState (h.processor).parts[2].level, 50);

    // After prepare, one block is enough for the engine to hold the level 50 from the edit made
    // while it was stopped.
    h.prepare();
    h.process();
    EXPECT_EQ (h.engine().getPartState (2).level, 50);
    EXPECT_EQ (h.processor.getSynthState().parts[2].level, 50);
}

//==============================================================================
TEST (QueuedState, HostMidiWhileATransferIsPlayedInSharesIsShownAndSaved)
{
    // The transfer's first share holds part 1's program and level; the host
    // changes both while the rest of the transfer still waits.
    ProcessorHarness h;
    // Only part of the transfer plays in this block; the rest stays queued.
    h.processor.applyPartStates (partsThatTakeManyBlocks());
    h.process();
    ASSERT_GT (h.processor.getNumQueuedMessages(), 0);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 42);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::programChange (1, 25), 0);
    host.addEvent (controller (1, 7, 99), 0);
    // The snapshot must show the host's values over the transfer's first share, and the engine
    // must still hold them after the remaining shares play.
    h.process (512, host);

    const auto shown = h.processor.getSynthState().parts;
    EXPECT_EQ (shown[0].program, 25);
    EXPECT_EQ (shown[0].level, 99);

    // Saved before the drain, while most of the transfer still waits, so the block must already
    // hold the final parts.
    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);

    h.drain();
    EXPECT_EQ (difference (engineParts (h.engine()), shown), "") << "what the engine holds once the transfer has played";

    // A fresh harness restored from that block must end with the same parts once drained.
    ProcessorHarness restored;
    restored.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.drain();
    EXPECT_EQ (difference (engineParts (restored.engine()), shown), "") << "restored";
}

TEST (QueuedState, EditsQueuedBeforeTheEngineStartsAreReadOnAsItWillReadThem)
{
    // Half an edit queued before the start, its end after: the parts shown
    // and saved are those the engine plays.
    struct Case
    {
        const char* name;
        // `before` is queued while there is no synthesiser and `after` once it is prepared.
        // `intended` checks that part 1 holds the result of the whole sequence.
        std::vector<juce::MidiMessage> before, after;
        std::function<bool (const PartState&)> intended;
    };

    const Case cases[] = {
        { "bank select, then its program change",
          { controller (1, 0, 120) }, { juce::MidiMessage::programChange (1, 5) },
          [] (const PartState& p) { return p.drum && p.bankMsb == 120 && p.program == 5; } },
        { "an equaliser NRPN selected, then its data",
          { controller (1, 99, 88), controller (1, 98, 32) }, { controller (1, 6, 127) },
          [] (const PartState& p) { return p.eqOn; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h (false);

        for (const auto& m : c.before)
            h.processor.queueMidi (m);

        h.process();                // no synthesiser yet
        h.prepare();

        for (const auto& m : c.after)
            h.processor.queueMidi (m);

        // Shown and saved are taken before the drain, so each must join both halves of the edit as
        // the engine will.
        const auto shown = h.processor.getSynthState().parts;
        const auto saved = savedState (h.processor).parts;
        h.drain();

        EXPECT_TRUE (c.intended (engineParts (h.engine())[0])) << "played as sent";
        EXPECT_EQ (difference (shown, engineParts (h.engine())), "") << "shown";
        EXPECT_EQ (difference (saved, engineParts (h.engine())), "") << "saved";
    }
}

TEST (QueuedState, AResetThatSkippedAQueuedEditLeavesSnapshotsFollowingTheEngine)
{
    ProcessorHarness h;
    h.processor.queueMidi (controller (1, 7, 50));
    // The reset requested after the queued edit makes the next block skip that edit.
    h.processor.requestReset();
    h.process();                    // skips the edit

    juce::MidiBuffer host;
    host.addEvent (controller (1, 7, 77), 0);
    // Host MIDI then sets level 77. Neither snapshot may go on showing the skipped 50.
    h.process (512, host);

    ASSERT_EQ (h.engine().getPartState (0).level, 77);
    EXPECT_EQ (h.processor.getSynthState().parts[0].level, 77);
    EXPECT_EQ (savedState (h.processor).parts[0].level, 77);
}
