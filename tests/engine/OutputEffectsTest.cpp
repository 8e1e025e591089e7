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
