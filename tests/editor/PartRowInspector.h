/*
 * Gives the tests direct access to a PartRow's sliders, buttons, entry boxes and displays, and to
 * its colour, meter, layout areas and cached part state. Every accessor is static and takes the
 * row, so tests can both drive controls and read what the row shows.
 */
#pragma once

#include "editor/PartRow.h"
#include "editor/PartRowInstrumentDisplay.h"
#include "editor/PartRowOutputDisplay.h"

//==============================================================================
/** The tests' view of a row's controls. */
struct PartRowInspector
{
    static juce::Slider& level (PartRow& r)                 { return r.levelSlider; }
    static juce::Slider& pan (PartRow& r)                   { return r.panKnob; }
    static juce::Slider& reverb (PartRow& r)                { return r.reverbKnob; }
    static juce::Slider& chorus (PartRow& r)                { return r.chorusKnob; }
    static juce::TextButton& mute (PartRow& r)              { return r.muteButton; }
    static juce::TextButton& solo (PartRow& r)              { return r.soloButton; }
    static PreviewButton& preview (PartRow& r)              { return r.previewButton; }
    static ValueEntry& levelEntry (PartRow& r)              { return r.levelEntry; }
    static ValueEntry& knobEntry (PartRow& r)               { return r.knobEntry; }
    // Dereferences the row's display pointer, so the row must have made its instrument display;
    // the same holds for the output display below.
    static PartRow::InstrumentDisplay& instrument (PartRow& r) { return *r.instrumentDisplay; }
    static PartRow::OutputDisplay& output (PartRow& r)      { return *r.outputDisplay; }
    static juce::uint32 colour (const PartRow& r)           { return r.categoryColour; }
    static float meter (const PartRow& r)                   { return r.meter; }
    // Turns the 0–1 meter into ten segments by rounding: 64/127 ≈ 0.504 gives 5, and 6/127 ≈ 0.047
    // gives 0.
    static int litSegments (const PartRow& r)               { return juce::roundToInt (r.meter * 10.0f); }
    static juce::Rectangle<int> levelTextArea (const PartRow& r) { return r.levelTextArea; }
    static juce::Rectangle<int> meterArea (const PartRow& r) { return r.meterArea; }
    static const PartState& state (const PartRow& r)        { return r.state; }
};
