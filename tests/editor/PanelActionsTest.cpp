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

TEST (PanelActions, PanicSendsAllNotesOffThenAllSoundOffOnEveryChannel)
{
    Bridge b;
    b.actions.panic();

    Bytes expected;
    for (int channel = 0; channel < 16; ++channel)
    {
        expected.push_back ({ 0xb0 + channel, 123, 0 });
        expected.push_back ({ 0xb0 + channel, 120, 0 });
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

    const auto filler = ORV1Processor::editRoom - 2;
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

namespace
{
    const juce::File generalMidiBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    /** Every part holding a chord on a pad of Debian's GM bank, the
        panic pressed, then the frames until all outputs fall silent for good
        (counted over two seconds) and the voices left after its first block.
        The blocks are 10 ms long, not a whole number of the synthesiser's
        64-frame passes, so the panic lands inside one. */
    struct PanicRun
    {
        int framesToSilence = 0;
        int voicesAfterFirstBlock = 0;
    };

    PanicRun panicOnSoundingPads (int sends)
    {
        ProcessorHarness h;
        PanelActions actions (h.processor);
        EXPECT_EQ (h.engine().changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());

        MidiSequence playing;
        for (int part = 1; part <= 16; ++part)
        {
            // Programs 89 to 96, the eight pads, part 10 made melodic too;
            // keys held on odd parts, held by the pedal on even ones.
            playing.bankProgram (part, 121, 0, 88 + (part - 1) % 8)
                   .cc (part, 91, sends).cc (part, 93, sends).cc (part, 64, part % 2 == 0 ? 127 : 0);

            for (const auto key : { 48, 60, 64, 67, 72 })
                playing.noteOn (part, key, 110);
        }

        MidiSequence keysUp;
        for (int part = 2; part <= 16; part += 2)
            for (const auto key : { 48, 60, 64, 67, 72 })
                keysUp.noteOff (part, key);

        constexpr int blockSize = 480;
        h.process (blockSize, playing);
        for (int i = 0; i < 40; ++i)
            h.process (blockSize, i == 20 ? keysUp : MidiSequence{});

        EXPECT_GT (h.engine().voicesNow.load(), 16 * 5) << "every part sounds before the panic";

        actions.panic();
        PanicRun run;
        FluidProbe probe;
        const auto blocks = (int) (2.0 * 48000.0 / blockSize);

        for (int block = 0; block < blocks; ++block)
        {
            const auto& out = h.process (blockSize);

            for (int c = 0; c < out.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (out.getSample (c, i) != 0.0f)
                        run.framesToSilence = juce::jmax (run.framesToSilence, block * blockSize + i + 1);

            if (block == 0)
                for (int channel = 0; channel < 16; ++channel)
                    run.voicesAfterFirstBlock += (int) probe.voices (h.engine().synth, channel).size();
        }

        return run;
    }
}

TEST (PanelActions, PanicCutsSustainedPadsOnEveryPartAtOnce)
{
    // A pad's release lasts seconds: the panic must cut it, not release it.
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    // Without sends every output is exactly silent once the synthesiser has
    // finished the 64-frame pass it was in when the panic came (1.3 ms).
    const auto dry = panicOnSoundingPads (0);
    EXPECT_EQ (dry.voicesAfterFirstBlock, 0);
    EXPECT_LE (dry.framesToSilence, 64);

    // With sends, no voice is left to feed the output effects: only their
    // own tails ring on.
    const auto wet = panicOnSoundingPads (127);
    EXPECT_EQ (wet.voicesAfterFirstBlock, 0);
}
