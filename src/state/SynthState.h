#pragma once

#include "PartState.h"
#include "EffectSettings.h"
#include "SystemSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

//==============================================================================
/** The whole instrument: what the host saves and what a performance holds. */
struct SynthState
{
    static constexpr int numParts = 16;

    std::array<PartState, numParts> parts {};
    std::array<bool, numParts> mute {};
    std::array<bool, numParts> solo {};
    std::array<int, numParts> output {};        // 0..3, 0 = "Output 1"
    EffectSettings effects;
    SystemSettings system;
    double uiScale = 1.0;
    juce::String soundFont;                     // empty = the default bank
    int displayColour = 0;                      // 0 amber, 1 green, 2 blue, 3 violet

    bool operator== (const SynthState&) const = default;
};

/** The GM2 default part set: 16 default parts, part 10 a drum part on bank
    MSB 120 with the Standard Set's key defaults. */
std::array<PartState, SynthState::numParts> makeGm2DefaultParts() noexcept;

/** Sets one part (index 0..15) to its place in the GM2 default set, in place:
    no whole set is built, which suits the audio thread's GM2 reset. */
void setGm2DefaultPart (PartState& part, int index) noexcept;

/** An attribute's value as an integer: text read as atoi reads it, numbers
    far outside every field's range saturating instead of wrapping. */
int intFromVar (const juce::var& value) noexcept;

/** An attribute's value as a double: text read as strtod reads it in the C
    locale (white space, a sign, digits, a point, an exponent; "inf" and
    "nan"), by a parser that cannot overflow: a number beyond a double's
    range reads as an infinity, one too small for it as zero, and text
    without a number as 0. */
double doubleFromVar (const juce::var& value) noexcept;

/** The shortest text that doubleFromVar reads back as exactly this value,
    whole numbers with ".0": "1.0", "1.25", "1.2444444444444444". */
juce::String doubleToText (double value);

/** Reads an integer attribute with the current value as its default and
    clamps it to 0..127. */
int readInt7 (const juce::ValueTree& tree, const juce::Identifier& name, int current);
