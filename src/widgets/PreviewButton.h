#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A button that plays a note while it is held. Channel and note are asked
    at the moment of the press and remembered, so the note-off always goes
    where its note-on went, even when the owner's part or note changed in
    between. Without text it shows a play triangle. Message thread only. */
class PreviewButton : public juce::TextButton
{
public:
    explicit PreviewButton (const juce::String& buttonText);

    /** Ends a held note, so a button destroyed while held does not leave it
        sounding. */
    ~PreviewButton() override;

    /** Where the note messages go (the editor-to-audio MIDI queue). */
    std::function<void (const juce::MidiMessage&)> sendMessage;

    /** The MIDI channel 1..16 to play on, asked at each press. */
    std::function<int()> getChannel;

    /** The note to play, asked at each press. */
    std::function<int()> getNote;

    /** [message] Sends the note-off of the held note, if any. */
    void releaseNote();

    /** The note now sounding, -1 when none. */
    int getHeldNote() const noexcept      { return heldNote; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int heldNote = -1;
    int heldChannel = 1;

    void stateChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewButton)
};
