#pragma once

#include "PartState.h"

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
/** The names of the saved-state tree: element types and attributes.

    Process-wide constants, pooled once when the library is loaded. The texts
    are what host projects and performance files already hold, so they never
    change. A "DrumNote" shares its six value attributes with "Part".
*/
namespace StateIds
{
    // Element types
    extern const juce::Identifier rootType;         // "ORV1"
    extern const juce::Identifier partType;         // "Part"
    extern const juce::Identifier drumNoteType;     // "DrumNote"
    extern const juce::Identifier effectsType;      // "Effects"
    extern const juce::Identifier systemType;       // "System"
    extern const juce::Identifier hostValuesType;   // "HostValues": host parameters left between two settings

    // Root
    extern const juce::Identifier version;
    extern const juce::Identifier uiScale;
    extern const juce::Identifier soundFont;
    extern const juce::Identifier displayColour;

    // Part (level, pan, coarse, fine, reverb and chorus also name a drum note's values)
    extern const juce::Identifier channel;
    extern const juce::Identifier bankMsb;
    extern const juce::Identifier bankLsb;
    extern const juce::Identifier program;
    extern const juce::Identifier drum;
    extern const juce::Identifier level;
    extern const juce::Identifier pan;
    extern const juce::Identifier reverb;
    extern const juce::Identifier chorus;
    extern const juce::Identifier mute;
    extern const juce::Identifier solo;
    extern const juce::Identifier output;
    extern const juce::Identifier resonance;
    extern const juce::Identifier release;
    extern const juce::Identifier attack;
    extern const juce::Identifier cutoff;
    extern const juce::Identifier decay;
    extern const juce::Identifier vibratoRate;
    extern const juce::Identifier vibratoDepth;
    extern const juce::Identifier vibratoDelay;
    extern const juce::Identifier eqOn;
    extern const juce::Identifier eqBass;
    extern const juce::Identifier eqMid;
    extern const juce::Identifier eqTreble;
    extern const juce::Identifier coarse;
    extern const juce::Identifier fine;
    extern const juce::Identifier bendRange;
    extern const juce::Identifier modDepth;
    extern const juce::Identifier mono;
    extern const juce::Identifier portamento;
    extern const juce::Identifier portamentoTime;

    // DrumNote
    extern const juce::Identifier note;

    // Effects
    extern const juce::Identifier reverbOn;
    extern const juce::Identifier reverbType;
    extern const juce::Identifier reverbTime;
    extern const juce::Identifier chorusOn;
    extern const juce::Identifier chorusType;
    extern const juce::Identifier chorusRate;
    extern const juce::Identifier chorusDepth;
    extern const juce::Identifier chorusFeedback;
    extern const juce::Identifier chorusToReverb;

    // System
    extern const juce::Identifier masterVolume;
    extern const juce::Identifier masterTune;
    extern const juce::Identifier keyShift;

    /** Parallel to PartState::soundControllers(): resonance .. vibratoDelay. */
    extern const std::array<juce::Identifier, PartState::numSoundControllers> soundControllers;

    /** Parallel to PartState::eqGains(): eqBass, eqMid, eqTreble. */
    extern const std::array<juce::Identifier, PartState::numEqBands> eqGains;
}
