#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
// The texts of the effect, system and equaliser settings. The host parameters
// and the effects page's knobs use the same functions, so both show the same
// text for the same value. The factors are those of the effect units, so a
// text describes what the unit really does.

/** [any] The value with that many decimals (0: rounded to an integer), a
    blank and the unit. */
juce::String formatWithUnit (double value, int decimals, const char* unit);

/** [any] "+3", "0", "-5". */
juce::String signedText (int n);

/** [any] Reverb time 0..127 as seconds: 64 gives "1.8 s". */
juce::String reverbTimeText (int v);

/** [any] Chorus rate 0..127 as hertz: 3 gives "0.37 Hz". */
juce::String chorusRateText (int v);

/** [any] Chorus depth 0..127 as milliseconds: 127 gives "40.0 ms". */
juce::String chorusDepthText (int v);

/** [any] Chorus feedback 0..127 as a percentage: 8 gives "6 %". */
juce::String chorusFeedbackText (int v);

/** [any] Chorus send to reverb 0..127 as a percentage: 127 gives "100 %". */
juce::String chorusSendText (int v);

/** [any] Master tune in tenths of a hertz: 4400 gives "440.0 Hz". */
juce::String masterTuneText (int v);

/** [any] An equaliser gain 52..76 (64 = flat) in decibels: 67 gives "+3 dB". */
juce::String eqBandText (int v);

/** [any] The names of the GM2 reverb types, in table order. */
juce::StringArray reverbTypeNames();

/** [any] The names of the GM2 chorus types, in table order. */
juce::StringArray chorusTypeNames();
