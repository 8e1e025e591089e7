#pragma once

#include "editor/InstrumentNames.h"
#include "state/PartState.h"
#include "widgets/LcdKnob.h"
#include "widgets/LcdSelector.h"
#include "widgets/PreviewButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** The part-edit page: one part in depth. Its instrument, the eight GM2
    sound controllers, the equaliser, tuning, bend and modulation ranges and
    play mode; for a part that plays a drum set, the kit layout with the
    set's notes and the six settings of the selected note.

    The page changes nothing itself. Every edit is the MIDI a MIDI track
    would send for it, handed to `send`, or to `sendGroup` when it takes
    several messages; the page shows the part as getPart reports it at the
    next refresh, whatever changed it.

    Message thread only.
*/
class PartEditPage  : public juce::Component,
                      public juce::ListBoxModel
{
public:
    using SendFunction = std::function<void (const juce::MidiMessage&)>;
    using SendGroupFunction = std::function<void (const juce::MidiBuffer&)>;

    class NavButton;

    /** One boxed group of controls, as laid out and painted. Pointers are
        the page's own controls; a control may stand in a group of each
        layout. */
    struct Group
    {
        juce::String title;                     // translated
        std::vector<LcdKnob*> knobs;            // left to right
        juce::Component* headerButton = nullptr;
        juce::Rectangle<int> area;
        std::vector<juce::Button*> toggles;     // stacked at the left
    };

    /** [message] getPart reads part 0..15 as the processor shows it (the
        engine's, with the edits still queued for it), send hands one
        message to the processor's queue and sendGroup the messages of one
        edit, all or none of them; programName names a bank's preset. */
    PartEditPage (std::function<PartState (int)> getPart, SendFunction send,
                  SendGroupFunction sendGroup, ProgramNameFunction programName);

    ~PartEditPage() override;

    /** The part shown, 0..15 (MIDI channel part + 1). The panel sets it
        before a refresh; the navigation buttons step it. */
    int part = 0;

    /** [message] Reads the part and brings every control up to date. Never
        sends: controls are set without notification, and a knob the user
        holds keeps the user's value. */
    void refresh();

    /** [message] Plays a note of the part for 400 ms. */
    void playNote (int note);

    /** [message] Switches between the melodic and the kit layout. */
    void setKitMode (bool on);

    /** [message] Shows selectedNote in the note group. */
    void showNote();

    //==============================================================================
    // [message] The sending functions, on the part's channel; each does
    // nothing when its sink is empty. An RPN or NRPN goes to sendGroup, so
    // that its data entry never reaches the engine without its selection.
    void sendController (int cc, int value);
    void sendSoundController (int index, int value);        // CC 71 + index
    void sendPartNrpn (int lsb, int value);                  // NRPN 88 / lsb
    void sendRpn (int rpn, int value14);
    void sendNoteNrpn (int msb, int value);                  // NRPN msb / selectedNote

    //==============================================================================
    /** [message] Every text the page paints itself (the "PART" label, the
        group titles in bold, the help text), in its own coordinates. */
    std::vector<TextSlot> captionSlots() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lays the page out again: the header's button widths are measured in
        the look's button font, and the page is first laid out before the
        panel joins the editor, in the framework's default look. */
    void lookAndFeelChanged() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    TextSlot partLabelSlot() const;
    friend struct PartEditPageInspector;    // the tests' view of the controls

    std::unique_ptr<LcdKnob> makeKnob (const juce::String& title, std::function<juce::String (int)> formatter,
                                       int minimum, int maximum, int defaultValue, bool bipolar,
                                       std::function<void (int)> onChange);
    std::unique_ptr<NavButton> makeNavButton (bool isPrevious);
    void setupToggle (juce::TextButton&, std::function<void()> onClick);
    void stepPart (int delta);
    void resetPart();
    void refreshKit (const PartState& ps, bool notesChanged);
    void layOutGroup (Group&);

    std::function<PartState (int)> getPart;
    SendFunction send;
    SendGroupFunction sendGroup;
    ProgramNameFunction programName;

    PartState state;
    juce::uint32 categoryColour = 0;

    std::unique_ptr<NavButton> prevButton, nextButton;
    LcdSelector instrumentSelector { 14.0f };
    juce::TextButton resetButton;
    PreviewButton previewButton;
    std::array<std::unique_ptr<LcdKnob>, PartState::numSoundControllers> soundKnobs;
    std::array<std::unique_ptr<LcdKnob>, PartState::numEqBands> eqKnobs;
    juce::TextButton eqOnButton;
    std::unique_ptr<LcdKnob> coarseKnob, fineKnob, bendRangeKnob, portaTimeKnob, modDepthKnob;
    juce::TextButton polyButton, portamentoButton;
    std::vector<Group> melodicGroups;

    bool kitMode = false;
    std::vector<int> kitNotes;
    int kitProgram = -1;
    int selectedNote = 38;
    juce::ListBox noteList;
    std::array<std::unique_ptr<LcdKnob>, 6> noteKnobs;
    juce::TextButton playButton;
    std::vector<Group> kitGroups;

    juce::Rectangle<int> partLabelArea, swatchArea, helpArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartEditPage)
};
