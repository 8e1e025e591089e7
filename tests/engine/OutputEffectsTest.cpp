#include "support/RunningEngine.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

using namespace SignalMeasures;

namespace
{
    /** Part 2 plays a 50 ms note with full reverb send into output 2; returns
        the engine after 2 s, with its recording. */
    std::unique_ptr<RunningEngine> ringOutput2 (std::function<void (EffectSettings&)> adjust = {})
    {
        auto r = std::make_unique<RunningEngine>();
        r->engine.partOutput[1] = 1;

        auto effects = SettingsWords::unpackEffects (r->engine.effectsWord.load());
        if (adjust)
            adjust (effects);
        r->engine.effectsWord.store (SettingsWords::packEffects (effects));

        juce::MidiBuffer start;
        start.addEvent (juce::MidiMessage::controllerEvent (2, 91, 127), 0);
        start.addEvent (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 110), 0);
        r->render (2400, start);

        juce::MidiBuffer stop;
        stop.addEvent (juce::MidiMessage::noteOff (2, 69), 0);
        r->render (512, stop);
        r->renderFor (96000 - 2912);
        return r;
    }

    double tailLevel (const RunningEngine& r, int channel, double fromSeconds, double toSeconds)
    {
        const auto from = (int) (fromSeconds * r.sampleRate());
        const auto to = (int) (toSeconds * r.sampleRate());
        return rms (r.channel (channel).data() + from, to - from);
    }
}

TEST (OutputEffects, AReverbTailRingsOnThePartsOutputOnly)
{
    const auto r = ringOutput2();

    EXPECT_GT (tailLevel (*r, 2, 0.2, 0.6), 1.0e-3);
    EXPECT_GT (tailLevel (*r, 3, 0.2, 0.6), 1.0e-3);

    for (int channel : { 0, 1, 4, 5, 6, 7 })
        EXPECT_EQ (peak (r->channel (channel).data(), (int) r->channel (channel).size()), 0.0f) << "channel " << channel;
}

TEST (OutputEffects, ReverbOffLeavesOnlyTheDrySignal)
{
    const auto r = ringOutput2 ([] (EffectSettings& e) { e.reverbOn = false; });

    EXPECT_GT (tailLevel (*r, 2, 0.0, 0.05), 1.0e-2) << "the note itself";
    EXPECT_EQ (tailLevel (*r, 2, 0.2, 2.0), 0.0);
}

TEST (OutputEffects, ALongerReverbTimeDecaysMoreSlowly)
{
    const auto shorter = ringOutput2 ([] (EffectSettings& e) { e.reverbTime = 40; });
    const auto longer  = ringOutput2 ([] (EffectSettings& e) { e.reverbTime = 100; });

    // Level lost between 0.2 s and 0.8 s after the note.
    auto decay = [] (const RunningEngine& r) { return decibels (tailLevel (r, 2, 0.2, 0.3) / tailLevel (r, 2, 0.7, 0.8)); };
    EXPECT_GT (decay (*shorter), decay (*longer) + 6.0);
}

TEST (OutputEffects, ChorusAddsAModulatedCopyOfTheSend)
{
    // A steady tone through chorus only: the wet copy beats against the dry
    // signal as its delay sweeps, so the level varies over time.
    RunningEngine r;
    auto effects = SettingsWords::unpackEffects (r.engine.effectsWord.load());
    effects.reverbOn = false;
    effects.chorusRate = 40;
    effects.chorusDepth = 100;
    r.engine.effectsWord.store (SettingsWords::packEffects (effects));

    juce::MidiBuffer start;
    start.addEvent (juce::MidiMessage::controllerEvent (1, 93, 127), 0);
    start.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 110), 0);
    r.render (512, start);
    r.renderFor (96000);

    double lowest = 1.0e9, highest = 0.0;
    for (int window = 10; window < 180; ++window)
    {
        const auto level = rms (r.channel (0).data() + window * 480, 480);
        lowest = std::min (lowest, level);
        highest = std::max (highest, level);
    }

    EXPECT_GT (decibels (highest / lowest), 1.0);
}

TEST (OutputEffects, ForgettingTheTailsLeavesNoReverbOrChorus)
{
    // A deactivation plays the panic in a block of no length and forgets the
    // tails: the next run starts in silence, whichever effect the part fed.
    struct Case { const char* name; int reverb, chorus; };
    const Case cases[] = { { "reverb", 127, 0 }, { "chorus", 0, 127 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunningEngine r (48000.0, 2);
        juce::MidiBuffer start;
        start.addEvent (juce::MidiMessage::controllerEvent (1, 91, c.reverb), 0);
        start.addEvent (juce::MidiMessage::controllerEvent (1, 93, c.chorus), 0);
        start.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 110), 0);
        r.render (512, start);
        r.renderFor (24000);

        juce::MidiBuffer panic;
        for (int channel = 1; channel <= 16; ++channel)
        {
            panic.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
            panic.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
        }

        r.render (0, panic);
        {
            const juce::ScopedLock lock (r.engine.audioLock);
            r.engine.forgetTails();
        }

        const auto from = r.channel (0).size();
        r.renderFor (9600);
        EXPECT_LT (peak (r.channel (0).data() + from, 9600), 1.0e-4f);
    }
}

TEST (OutputEffects, ARateChangeStartsTheEqualisersAsAFreshStartDoes)
{
    // A part's equaliser boosted at 48 kHz, then the host's rate changes to
    // 96 kHz: what follows sounds as from an engine started at 96 kHz.
    juce::MidiBuffer equaliser;
    equaliser.addEvent (juce::MidiMessage::controllerEvent (1, 99, 88), 0);
    for (const auto [lsb, value] : { std::pair { 32, 127 }, { 34, 76 }, { 39, 52 }, { 36, 76 } })
    {
        equaliser.addEvent (juce::MidiMessage::controllerEvent (1, 98, lsb), 0);
        equaliser.addEvent (juce::MidiMessage::controllerEvent (1, 6, value), 0);
    }

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 120), 0);

    RunningEngine changed (48000.0, 2);
    changed.render (512, equaliser);
    changed.render (512, note);
    changed.renderFor (24000);
    {
        const juce::ScopedLock lock (changed.engine.audioLock);
        changed.engine.start (96000.0);
    }

    RunningEngine fresh (96000.0, 2);
    fresh.render (512, equaliser);

    const auto from = changed.channel (0).size();
    const auto freshFrom = fresh.channel (0).size();
    changed.render (512, note);
    fresh.render (512, note);
    changed.renderFor (9600);
    fresh.renderFor (9600);

    const auto* a = changed.channel (0).data() + from;
    const auto* b = fresh.channel (0).data() + freshFrom;
    const auto n = 10112;
    ASSERT_GT (peak (b, n), 0.05f);

    float difference = 0.0f;
    for (int i = 0; i < n; ++i)
        difference = std::max (difference, std::abs (a[i] - b[i]));

    EXPECT_LT (difference, 1.0e-5f);
}
