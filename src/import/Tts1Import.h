#pragma once

#include "state/EffectSettings.h"
#include "state/PartState.h"
#include "state/SystemSettings.h"

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
/** A TTS-1 settings block turned into this instrument's settings, with the
    settings that have no counterpart here listed as English warnings in the
    order in which they were met. */
struct Tts1Import
{
    static constexpr int numParts = 16;

    std::array<PartState, numParts> parts {};   // parts 1..16
    EffectSettings effects;
    SystemSettings system;
    std::array<int, numParts> outputs {};       // 0..3, the stereo output of each part
    juce::StringArray warnings;
};
