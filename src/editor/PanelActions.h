#pragma once

#include "state/EffectSettings.h"
#include "state/PartState.h"
#include "state/SystemSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class ORV1Processor;

//==============================================================================
/** The bridge between the editor's widgets and the processor: every widget
    that changes or reads the instrument is handed one of these function
    objects and never touches the processor itself.

    Part edits, preview notes and the panic travel as MIDI through the
    processor's editor-to-audio queue, so the engine sees what a MIDI track
    could send, and an edit of several messages enters it as one group;
    mute, solo, outputs, the reset request and the voice peak are single
    atomics; effect and system settings are whole packed words.
    Each function captures the processor by pointer (it outlives every
    editor) and, for a part's functions, the part index; send and sendGroup
    hold it by weak reference, since a copy of them may run after the editor
    has closed. All of them run on the message thread.
*/
struct PanelActions
{
    using MidiSink = std::function<void (const juce::MidiMessage&)>;
    using MidiGroupSink = std::function<void (const juce::MidiBuffer&)>;

    /** [message] `send`, `sendGroup` and the panic go to `midiSink`, message
        by message, or to the processor's queue when it is empty; either way
        only while the processor exists. */
    explicit PanelActions (ORV1Processor&, MidiSink midiSink = {});

    MidiSink send;                                              // a part's MIDI, unchanged
    MidiGroupSink sendGroup;                                    // the messages of one edit, queued whole or not at all
    std::function<juce::String (int bank, int program)> programName;
    std::function<PartState (int part)> getPart;
    std::function<EffectSettings()> getEffects;
    std::function<void (const EffectSettings&)> setEffects;
    std::function<SystemSettings()> getSystem;
    std::function<void (const SystemSettings&)> setSystem;
    std::function<void()> requestReset;                         // "Reset GM2"
    // panic keeps a copy of sendGroup as built here: replacing it later does not redirect it.
    std::function<void()> panic;                                // CC123 then CC120 on all 16 channels, one group
    std::function<void()> resetPeak;                            // the voice display's double-click

    /** [message] The functions of part row 0..15 (clamped). */
    std::function<void (bool)> muteFor (int part) const;
    std::function<void (bool)> soloFor (int part) const;
    std::function<void (int output)> outputFor (int part) const;

private:
    ORV1Processor* processor;
};
