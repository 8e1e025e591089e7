/*
 * Gives tests direct access to PartEditPage's private controls and state. Each accessor
 * dereferences or returns the page's own member, so tests can read and drive the same objects the
 * page uses. The returned references live only as long as the page they came from.
 */
#pragma once

#include "editor/PartEditPage.h"
#include "editor/PartEditPageNavButton.h"

//==============================================================================
/** The tests' view of the part-edit page's controls. */
struct PartEditPageInspector
{
    using P = PartEditPage;

    // The index is cast to size_t for the vector; callers pass positions within soundKnobs.
    static LcdKnob& sound (P& p, int index)             { return *p.soundKnobs[(size_t) index]; }
    static LcdKnob& eq (P& p, int band)                 { return *p.eqKnobs[(size_t) band]; }
    static LcdKnob& coarse (P& p)                       { return *p.coarseKnob; }
    static LcdKnob& fine (P& p)                         { return *p.fineKnob; }
    static LcdKnob& bendRange (P& p)                    { return *p.bendRangeKnob; }
    static LcdKnob& portaTime (P& p)                    { return *p.portaTimeKnob; }
    static LcdKnob& modDepth (P& p)                     { return *p.modDepthKnob; }
    static LcdKnob& note (P& p, int index)              { return *p.noteKnobs[(size_t) index]; }
    static juce::TextButton& eqOn (P& p)                { return p.eqOnButton; }
    static juce::TextButton& poly (P& p)                { return p.polyButton; }
    static juce::TextButton& portamento (P& p)          { return p.portamentoButton; }
    static juce::TextButton& reset (P& p)               { return p.resetButton; }
    static juce::TextButton& play (P& p)                { return p.playButton; }
    static PreviewButton& preview (P& p)                { return p.previewButton; }
    // Previous and next are held by pointer and dereferenced, so they must exist once the page is
    // built.
    static P::NavButton& previous (P& p)                { return *p.prevButton; }
    static P::NavButton& next (P& p)                    { return *p.nextButton; }
    static LcdSelector& instrument (P& p)               { return p.instrumentSelector; }
    static juce::ListBox& noteList (P& p)               { return p.noteList; }
    static bool kitMode (const P& p)                    { return p.kitMode; }
    // The kit notes and the groups below are returned by reference, so later changes to the page
    // show through them.
    static const std::vector<int>& kitNotes (const P& p) { return p.kitNotes; }
    static int selectedNote (const P& p)                { return p.selectedNote; }
    static juce::uint32 colour (const P& p)             { return p.categoryColour; }
    static const std::vector<P::Group>& melodicGroups (const P& p) { return p.melodicGroups; }
    static const std::vector<P::Group>& kitGroups (const P& p)     { return p.kitGroups; }
    static juce::Rectangle<int> helpArea (const P& p)   { return p.helpArea; }
    static juce::Rectangle<int> swatchArea (const P& p) { return p.swatchArea; }
    static const PartState& state (const P& p)          { return p.state; }
};
