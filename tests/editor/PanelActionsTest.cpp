#include "EditorTestSupport.h"

#include "editor/AppSettings.h"
#include "editor/PartEditPage.h"
#include "editor/PartRow.h"

#include "engine/SettingsWords.h"
#include "support/FluidProbe.h"
#include "support/MidiSequence.h"

#include <gtest/gtest.h>

namespace
{
    using Bytes = std::vector<std::vector<int>>;

    Bytes bytesOf (const std::vector<juce::MidiMessage>& messages)
    {
        Bytes out;

        for (const auto& m : messages)
            out.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());

        return out;
    }

    /** A processor and the bridge to it, with the bridge's MIDI recorded. */
    struct Bridge
    {
        ProcessorHarness harness { false };
        std::vector<juce::MidiMessage> sent;
        PanelActions actions { harness.processor, [this] (const juce::MidiMessage& m) { sent.push_back (m); } };
        SoundEngine& engine = harness.engine();
    };
}

TEST (PanelActions, EachFunctionReachesExactlyItsValue)
{
    Bridge b;
    auto& e = b.engine;

    struct Case
    {
        const char* name;
        std::function<void (PanelActions&)> act;
        std::function<bool()> holds;
    };

    const Case cases[] = {
        { "mute part 3",    [] (auto& a) { a.muteFor (2) (true); },      [&] { return e.muted[2].load() && ! e.muted[1].load() && ! e.muted[3].load(); } },
        { "unmute part 3",  [] (auto& a) { a.muteFor (2) (false); },     [&] { return ! e.muted[2].load(); } },
        { "solo part 16",   [] (auto& a) { a.soloFor (15) (true); },     [&] { return e.soloed[15].load() && ! e.soloed[14].load(); } },
        { "index clamped",  [] (auto& a) { a.soloFor (99) (false); },    [&] { return ! e.soloed[15].load(); } },
        { "output 4",       [] (auto& a) { a.outputFor (4) (3); },       [&] { return e.partOutput[4].load() == 3; } },
        { "output clamped", [] (auto& a) { a.outputFor (4) (9); },       [&] { return e.partOutput[4].load() == 3; } },
        { "output below",   [] (auto& a) { a.outputFor (5) (-1); },      [&] { return e.partOutput[5].load() == 0; } },
        { "peak reset",     [&] (auto& a) { e.voicePeak.store (40); a.resetPeak(); }, [&] { return e.voicePeak.load() == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act (b.actions);
        EXPECT_TRUE (c.holds());
    }

    EXPECT_TRUE (b.sent.empty()) << "none of these is MIDI";
}

TEST (PanelActions, ResetRequestIsTakenByTheNextBlock)
{
    ProcessorHarness h;
    PanelActions actions (h.processor);

    actions.setEffects ([] { EffectSettings e; e.reverbType = 1; return e; }());
    actions.muteFor (3) (true);
    actions.requestReset();
    h.process();

    EXPECT_EQ (actions.getEffects().reverbType, EffectSettings{}.reverbType) << "the reset returns the effects to their defaults";
    EXPECT_TRUE (h.engine().muted[3].load()) << "mute stays";
}

TEST (PanelActions, SettingsWordsAreWrittenAndReadWhole)
{
    Bridge b;

    SystemSettings system;
    system.keyShift = -24;
    system.masterTune = 4400;
    system.masterVolume = 127;
    b.actions.setSystem (system);

    const auto word = b.engine.systemWord.load();
    EXPECT_EQ ((word >> 20) & 0x7f, 40u);
    EXPECT_EQ ((word >> 7) & 0x1fff, 4400u);
    EXPECT_EQ (word & 0x7f, 127u);
    EXPECT_EQ (word >> 27, 0u);
    EXPECT_EQ (b.actions.getSystem().keyShift, -24);
    EXPECT_EQ (b.actions.getSystem().masterTune, 4400);

    EffectSettings effects;
    effects.reverbOn = false;
    effects.chorusOn = true;
    effects.chorusFeedback = 200;   // masked, not clamped
    b.actions.setEffects (effects);

    const auto fx = b.engine.effectsWord.load();
    EXPECT_EQ ((fx >> 49) & 1, 0u);
    EXPECT_EQ ((fx >> 50) & 1, 1u);
    EXPECT_EQ (fx >> 51, 0u);
    EXPECT_EQ (b.actions.getEffects().chorusFeedback, 200 & 0x7f);
    EXPECT_EQ (b.actions.getEffects().reverbOn, false);
}

TEST (PanelActions, PanicSendsAllSoundOffThenAllNotesOffOnEveryChannel)
{
    Bridge b;
    b.actions.panic();

    Bytes expected;
    for (int channel = 0; channel < 16; ++channel)
    {
        expected.push_back ({ 0xb0 + channel, 120, 0 });
        expected.push_back ({ 0xb0 + channel, 123, 0 });
    }

    EXPECT_EQ (bytesOf (b.sent), expected);

    const auto note = juce::MidiMessage::controllerEvent (4, 7, 90);
    b.actions.send (note);
    EXPECT_EQ (bytesOf ({ b.sent.back() }), bytesOf ({ note })) << "send passes a message on unchanged";
}

TEST (PanelActions, PanicThroughTheQueueSilencesEveryPart)
{
    ProcessorHarness h;
    PanelActions actions (h.processor);

    MidiSequence notes;
    for (int part = 1; part <= 16; ++part)
        notes.noteOn (part, 60, 100);

    h.process (512, notes);
    ASSERT_GT (h.engine().voicesNow.load(), 0);

    actions.panic();
    h.process();
    h.process();

    FluidProbe probe;
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_TRUE (probe.voices (h.engine().synth, channel).empty()) << "channel " << channel + 1;
}

TEST (PanelActions, AnEditEntersTheQueueWholeOrNotAtAll)
{
    // The pages' edits on the processor's own queue: with room for two
    // messages, none of an NRPN, an RPN or an instrument choice goes in; with
    // room, each goes in whole and reaches the engine.
    ProcessorHarness h;
    PanelActions actions (h.processor);
    PartEditPage page { actions.getPart, actions.send, actions.sendGroup, actions.programName };
    page.part = 4;

    const auto edit = [&]
    {
        page.sendPartNrpn (eqBandNrpn[1], 70);
        page.sendRpn (0, 12 * 128);
        PartRow::sendInstrumentChoice (1000 + 16 * 40, 4, actions.sendGroup);
    };

    const auto filler = ORV1Processor::queueCapacity - 1 - 2;
    for (int i = 0; i < filler; ++i)
        actions.send (juce::MidiMessage::controllerEvent (1, 7, 1));

    edit();
    EXPECT_EQ (h.processor.getNumQueuedMessages(), filler);
    h.drain();
    EXPECT_EQ (actions.getPart (4), makeGm2DefaultParts()[4]);

    edit();
    EXPECT_EQ (h.processor.getNumQueuedMessages(), 5 + 6 + 3);
    h.drain();
    const auto part = actions.getPart (4);
    EXPECT_EQ (part.eqMid, 70);
    EXPECT_EQ (part.bendRange, 12);
    EXPECT_EQ (part.program, 40);
}

TEST (PanelActions, PartsAndProgramNamesComeFromTheEngine)
{
    ProcessorHarness h;
    PanelActions actions (h.processor);

    actions.send (juce::MidiMessage::controllerEvent (2, 7, 55));
    h.process();

    EXPECT_EQ (actions.getPart (1).level, 55);
    EXPECT_EQ (actions.getPart (1).level, h.engine().getPartState (1).level);
    EXPECT_EQ (actions.programName (0, 0), h.engine().presetName (0, 0));
    EXPECT_FALSE (actions.programName (0, 0).isEmpty());
    EXPECT_TRUE (actions.programName (5, 127).isEmpty());
}

TEST (PanelActions, DisplayColourChoiceRecoloursOnlyThisEditorAndRemembersIt)
{
    OpenEditor open;
    OpenEditor other;

    open.panel().swatches.onChange (2);

    EXPECT_EQ (open.harness.processor.displayColour.load(), 2);
    EXPECT_EQ (open.editor().getLook().getDisplayColour(), 2);
    EXPECT_EQ (other.editor().getLook().getDisplayColour(), 0);
    EXPECT_EQ (readSetting ("displayColour", {}), "blue");

    // Processors created later start with it.
    ProcessorHarness later (false);
    EXPECT_EQ (later.processor.displayColour.load(), 2);
}
