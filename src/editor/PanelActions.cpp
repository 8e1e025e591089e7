#include "PanelActions.h"

#include "engine/SettingsWords.h"
#include "plugin/ORV1Processor.h"

namespace
{
    size_t partIndex (int part) noexcept
    {
        return (size_t) juce::jlimit (0, SynthState::numParts - 1, part);
    }
}

PanelActions::PanelActions (ORV1Processor& p, MidiSink midiSink)
    : processor (&p)
{
    auto* proc = processor;

    // A copy of send may outlive the editor (a preview's delayed note-off), and
    // the host may destroy the processor soon after the editor: what arrives
    // after the processor has gone is dropped, on either road.
    const juce::WeakReference<ORV1Processor> weak (proc);
    MidiSink deliver;
    MidiGroupSink deliverGroup;

    if (midiSink)
    {
        deliver = std::move (midiSink);
        deliverGroup = [sink = deliver] (const juce::MidiBuffer& group)
        {
            for (const auto event : group)
                sink (event.getMessage());
        };
    }
    else
    {
        deliver = [proc] (const juce::MidiMessage& m) { proc->queueMidi (m); };
        deliverGroup = [proc] (const juce::MidiBuffer& group) { proc->queueMidiGroup (group); };
    }

    send = [weak, deliver = std::move (deliver)] (const juce::MidiMessage& m)
    {
        if (weak.get() != nullptr)
            deliver (m);
    };

    sendGroup = [weak, deliverGroup = std::move (deliverGroup)] (const juce::MidiBuffer& group)
    {
        if (weak.get() != nullptr)
            deliverGroup (group);
    };

    programName = [proc] (int bank, int program) { return proc->getEngine().presetName (bank, program); };
    getPart     = [proc] (int part) { return proc->getPartState (part); };

    getEffects = [proc] { return SettingsWords::unpackEffects (proc->getEngine().effectsWord.load()); };
    setEffects = [proc] (const EffectSettings& e) { proc->getEngine().effectsWord.store (SettingsWords::packEffects (e)); };
    getSystem  = [proc] { return SettingsWords::unpackSystem (proc->getEngine().systemWord.load()); };
    setSystem  = [proc] (const SystemSettings& s) { proc->getEngine().systemWord.store (SettingsWords::packSystem (s)); };

    requestReset = [proc] { proc->requestReset(); };
    resetPeak    = [proc] { proc->getEngine().voicePeak.store (0); };

    // All notes off, then all sound off, channel by channel; played at the
    // start of the next block. The order matters: the synthesiser's all
    // sound off only marks each voice to finish at its next render, and an
    // all notes off behind it would turn the finishing voice back into its
    // release, so a pad would ring on for seconds. Queued as one group, for
    // which the queue always keeps room: all 16 channels or none (when the
    // last thing queued was a panic already).
    panic = [sink = sendGroup]
    {
        juce::MidiBuffer messages;

        for (int channel = 1; channel <= 16; ++channel)
        {
            messages.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
            messages.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
        }

        sink (messages);
    };
}

std::function<void (bool)> PanelActions::muteFor (int part) const
{
    return [proc = processor, i = partIndex (part)] (bool on) { proc->getEngine().muted[i].exchange (on); };
}

std::function<void (bool)> PanelActions::soloFor (int part) const
{
    return [proc = processor, i = partIndex (part)] (bool on) { proc->getEngine().soloed[i].exchange (on); };
}

std::function<void (int)> PanelActions::outputFor (int part) const
{
    return [proc = processor, i = partIndex (part)] (int output)
    {
        proc->getEngine().partOutput[i].exchange (juce::jlimit (0, 3, output));
    };
}
