/*
 * Writes a state block that changes several parts, a drum key, effects and system settings from
 * the GM2 defaults. It renders a short song with that state through the render host and has the
 * host save the plug-in's state. A second run loads only that saved state and must produce
 * sample-identical audio on outputs 1 and 2, so all that the state holds survives the host's save
 * and restore.
 */
#include "state/StateBlock.h"
#include "support/RenderHostRunner.h"
#include "support/TestProductFolder.h"
#include "support/WavReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

// A state set in one instance of the real bundle, saved through the host's
// state call and loaded into a fresh instance, plays the same.
TEST (StateRoundTrip, AStateSavedByTheHostPlaysTheSameInAFreshInstance)
{
    TestProductFolder product;
    const auto folder = product.folder();

    SynthState state;
    state.parts = makeGm2DefaultParts();
    state.parts[0].program = 4;
    state.parts[0].level = 70;
    state.parts[0].eqOn = true;
    state.parts[0].eqBass = 70;
    state.parts[1].program = 48;
    state.parts[1].coarse = 76;
    // Moves part 2 off output 1, which is why output 2 must sound as well.
    state.output[1] = 1;
    // Channel 10 plays key 60 on every beat, so this drum-key edit is heard.
    state.parts[9].drumNotes[60].pan = 20;
    state.effects.reverbType = 1;
    state.system.masterVolume = 100;

    juce::MemoryBlock block;
    writeStateBlock (state, block);
    const auto stateFile = folder.getChildFile ("set.state");
    ASSERT_TRUE (stateFile.replaceWithData (block.getData(), block.getSize()));

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    // Four beats of 480 ticks at 120 bpm: the song ends at tick 1920, two seconds in.
    for (int beat = 0; beat < 4; ++beat)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + beat, (juce::uint8) 100), beat * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + beat), beat * 480.0 + 400);
        track.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 90), beat * 480.0 + 240);
        track.addEvent (juce::MidiMessage::noteOff (2, 67), beat * 480.0 + 470);
        track.addEvent (juce::MidiMessage::noteOn (10, 60, (juce::uint8) 110), beat * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (10, 60), beat * 480.0 + 100);
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), 1920);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto midiFile = folder.getChildFile ("song.mid");
    {
        juce::FileOutputStream stream (midiFile);
        ASSERT_TRUE (midi.writeTo (stream));
    }

    // First instance: loads the state, plays, and has the host save it.
    const auto firstOut = folder.getChildFile ("first");
    // The state the host saves, not the hand-written one, is what feeds the second run.
    const auto savedFile = folder.getChildFile ("saved.state");
    auto args = RenderHostRunner::renderArgs (midiFile, firstOut);
    args.addArray ({ "--state", stateFile.getFullPathName(), "--save-state", savedFile.getFullPathName() });
    const auto first = RenderHostRunner::run (args);
    ASSERT_EQ (first.exitCode, 0) << first.output;

    // Second instance: a fresh one, from what the host saved.
    const auto secondOut = folder.getChildFile ("second");
    args = RenderHostRunner::renderArgs (midiFile, secondOut);
    // Without --save-state this run only loads; its output is compared with the first run's.
    args.addArray ({ "--state", savedFile.getFullPathName() });
    const auto second = RenderHostRunner::run (args);
    ASSERT_EQ (second.exitCode, 0) << second.output;

    for (int bus : { 1, 2 })
    {
        SCOPED_TRACE ("output " + juce::String (bus));
        const WavReader a (firstOut.getChildFile ("out" + juce::String (bus) + ".wav"));
        const WavReader b (secondOut.getChildFile ("out" + juce::String (bus) + ".wav"));
        ASSERT_TRUE (a.isValid() && b.isValid());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        EXPECT_GT (a.getRms (0), 1.0e-3) << "the state's parts sound on this output";

        float difference = 0.0f;
        // Largest absolute sample difference over both channels; requiring exactly zero means the
        // two renders must be bit-identical, not merely close.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                difference = std::max (difference, std::abs (a.getAudio().getSample (c, i) - b.getAudio().getSample (c, i)));

        EXPECT_EQ (difference, 0.0f);
    }
}
