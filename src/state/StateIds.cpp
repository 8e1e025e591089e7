/*
 * Defines the process-wide identifiers that the saved-state tree is written and read with: element
 * types, then attributes grouped by the element that carries them. The two arrays at the end
 * gather the part's sound-controller and EQ attributes so that code can walk them by index
 * alongside PartState's values.
 */
#include "StateIds.h"

// The arrays below copy the identifiers defined above them, so the order of
// the definitions in this file matters.
namespace StateIds
{
    // synthStateFromTree gives nothing for a tree whose root has any other type, so this text is
    // what marks a saved state.
    const juce::Identifier rootType       { "ORV1" };
    const juce::Identifier partType       { "Part" };
    const juce::Identifier drumNoteType   { "DrumNote" };
    const juce::Identifier effectsType    { "Effects" };
    const juce::Identifier systemType     { "System" };
    // readStateBlock looks this child up by type under the root and hands it back only when the
    // state itself was read.
    const juce::Identifier hostValuesType { "HostValues" };

    // synthStateFromTree gives nothing when this attribute names a version newer than it reads.
    const juce::Identifier version        { "version" };
    const juce::Identifier uiScale        { "uiScale" };
    const juce::Identifier soundFont      { "soundFont" };
    const juce::Identifier displayColour  { "displayColour" };

    const juce::Identifier channel        { "channel" };
    const juce::Identifier bankMsb        { "bankMsb" };
    const juce::Identifier bankLsb        { "bankLsb" };
    const juce::Identifier program        { "program" };
    const juce::Identifier drum           { "drum" };
    const juce::Identifier level          { "level" };
    const juce::Identifier pan            { "pan" };
    const juce::Identifier reverb         { "reverb" };
    const juce::Identifier chorus         { "chorus" };
    const juce::Identifier mute           { "mute" };
    const juce::Identifier solo           { "solo" };
    const juce::Identifier output         { "output" };
    const juce::Identifier resonance      { "resonance" };
    const juce::Identifier release        { "release" };
    const juce::Identifier attack         { "attack" };
    const juce::Identifier cutoff         { "cutoff" };
    const juce::Identifier decay          { "decay" };
    const juce::Identifier vibratoRate    { "vibratoRate" };
    const juce::Identifier vibratoDepth   { "vibratoDepth" };
    const juce::Identifier vibratoDelay   { "vibratoDelay" };
    const juce::Identifier eqOn           { "eqOn" };
    const juce::Identifier eqBass         { "eqBass" };
    const juce::Identifier eqMid          { "eqMid" };
    const juce::Identifier eqTreble       { "eqTreble" };
    const juce::Identifier coarse         { "coarse" };
    const juce::Identifier fine           { "fine" };
    const juce::Identifier bendRange      { "bendRange" };
    const juce::Identifier modDepth       { "modDepth" };
    const juce::Identifier mono           { "mono" };
    const juce::Identifier portamento     { "portamento" };
    const juce::Identifier portamentoTime { "portamentoTime" };

    const juce::Identifier note           { "note" };

    const juce::Identifier reverbOn       { "reverbOn" };
    const juce::Identifier reverbType     { "reverbType" };
    const juce::Identifier reverbTime     { "reverbTime" };
    const juce::Identifier chorusOn       { "chorusOn" };
    const juce::Identifier chorusType     { "chorusType" };
    const juce::Identifier chorusRate     { "chorusRate" };
    const juce::Identifier chorusDepth    { "chorusDepth" };
    const juce::Identifier chorusFeedback { "chorusFeedback" };
    const juce::Identifier chorusToReverb { "chorusToReverb" };

    const juce::Identifier masterVolume   { "masterVolume" };
    const juce::Identifier masterTune     { "masterTune" };
    const juce::Identifier keyShift       { "keyShift" };

    // Index i here names the value at index i of PartState::soundControllers(), so reordering
    // either list mislabels saved values with no error at compile or run time.
    const std::array<juce::Identifier, PartState::numSoundControllers> soundControllers
    {
        resonance, release, attack, cutoff, decay, vibratoRate, vibratoDepth, vibratoDelay
    };

    // Brace initialisation fills any missing elements with empty identifiers instead of refusing
    // to compile, so the three names must be kept in step with PartState::numEqBands by hand.
    const std::array<juce::Identifier, PartState::numEqBands> eqGains { eqBass, eqMid, eqTreble };
}
