#pragma once

#include "editor/InstrumentNames.h"
#include "state/PartState.h"
#include "widgets/PreviewButton.h"
#include "widgets/ValueEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

//==============================================================================
/** One row of the parts page: a part's number, category swatch, activity
    meter, mute and solo, edit and preview buttons, instrument and output
    boxes, level bar and its value, and knobs for pan, reverb and chorus send.

    Every sound control sends the MIDI message a MIDI track would send on the
    part's channel; mute, solo, output and the edit page go to the panel's
    function objects. The row shows what the processor reports through
    update() (the engine's part with the edits still queued for it),
    so a control the user moves shows its value at once while the row's
    state follows at the next refresh.

    Message thread only.
*/
class PartRow  : public juce::Component
{
public:
    using SendFunction = std::function<void (const juce::MidiMessage&)>;
    using SendGroupFunction = std::function<void (const juce::MidiBuffer&)>;

    class InstrumentDisplay;
    class OutputDisplay;

    /** [message] Row for part index 0..15 (MIDI channel index + 1). Part 10
        starts as a drum part, as the engine's default parts do. send takes
        the controllers and preview notes, sendGroup an instrument choice. */
    PartRow (int index, SendFunction send, SendGroupFunction sendGroup, ProgramNameFunction programName,
             std::function<void (bool)> onMute, std::function<void (bool)> onSolo);

    ~PartRow() override;

    std::function<void()> onEdit;               // opens the part-edit page for this part
    std::function<void (int)> onOutputChange;   // the output 0..3 chosen in the output menu

    /** [message] Shows the state of the part; called by the panel's
        refresh. Repaints only what changed. */
    void update (const PartState& ps, int activity, bool mute, bool solo, bool silenced, int output);

    /** [message] Opens the instrument menu (GM families with their
        variations, then the drum sets) at target; a choice sends bank select
        and program change on channel part + 1. Shared with the part-edit page. */
    static void showInstrumentMenu (juce::Component& target, int part, const PartState& ps,
                                    const ProgramNameFunction& programName, const SendGroupFunction& sendGroup);

    /** [message] The instrument menu showInstrumentMenu opens. */
    static juce::PopupMenu makeInstrumentMenu (const PartState& ps, const ProgramNameFunction& programName);

    /** [message] Sends what choosing the menu item with this id asks for:
        bank select MSB and LSB, then the program change, as one group: a
        program change without its bank select would pick another sound.
        Ids below 1000 (dismissed) send nothing. */
    static void sendInstrumentChoice (int result, int part, const SendGroupFunction& sendGroup);

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The knobs' value bubbles follow the row into the editor's bubble layer. */
    void parentHierarchyChanged() override;

private:
    friend struct PartRowInspector;     // the tests' view of the controls

    void setupToggle (juce::TextButton& button, juce::uint32 onColour, std::function<void (bool)> callback);
    void setupKnob (juce::Slider& slider, int controller, int defaultValue, bool bipolar);
    void sendController (int controller, int value);
    void commitLevel (const juce::String& text);
    void commitKnob (const juce::String& text);
    void showOutputMenu();

    const int index;
    SendFunction send;
    SendGroupFunction sendGroup;
    ProgramNameFunction programName;
    PartState state;
    juce::uint32 categoryColour = 0;
    float meter = 0.0f;
    bool updating = false;
    bool initialised = false;

    std::unique_ptr<InstrumentDisplay> instrumentDisplay;
    std::unique_ptr<OutputDisplay> outputDisplay;
    juce::TextButton muteButton { "M" }, soloButton { "S" }, editButton { "E" };
    PreviewButton previewButton { {} };
    bool dimmed = false;
    juce::Slider levelSlider, panKnob, reverbKnob, chorusKnob;
    ValueEntry levelEntry, knobEntry;
    juce::Slider* editedKnob = nullptr;
    juce::Rectangle<int> numberArea, swatchArea, meterArea, levelTextArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartRow)
};
