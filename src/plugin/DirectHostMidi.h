#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/** The host's MIDI of one block, handed to the processor beside the
    framework's MIDI buffer.

    The VST3 layer sees a block's events before the framework does. It builds
    the block's whole MIDI in order (the messages of the MIDI-controller and
    program parameters, then the host's events) in a buffer of its own, in
    time that grows with the events, and supplies it here for the one process
    call; the framework then gets no events, since its own buffer inserts each
    event by walking from its start. Without a supplied buffer the processor
    plays the framework's.

    The layer finds this object through the processor's queryIAudioProcessor
    with `iid`.

    [audio] supply() and select() run on the thread of one process call: the
    layer supplies before the framework calls processBlock and withdraws after.
*/
class DirectHostMidi
{
public:
    /** The interface id (a VST3 TUID) that answers with this object. */
    static constexpr char iid[16] = { 'O', 'r', 'v', '1', 'D', 'i', 'r', 'e', 'c', 't', 'M', 'I', 'D', 'I', 'i', 'n' };

    void supply (const juce::MidiBuffer* block) noexcept   { supplied = block; }

    /** The supplied block, else the framework's buffer. */
    const juce::MidiBuffer& select (const juce::MidiBuffer& framework) const noexcept
    {
        return supplied != nullptr ? *supplied : framework;
    }

private:
    const juce::MidiBuffer* supplied = nullptr;
};
