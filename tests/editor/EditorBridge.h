#pragma once

#include "editor/PanelActions.h"
#include "support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

//==============================================================================
/** A running processor on the test bank and the panel's bridge to it
    (PanelActions), through which the editor's pages reach it: MIDI into the
    processor's queue, the engine's per-part atomics, and the two settings
    words. Every message a widget sends is also recorded on its way to the
    queue, so a test sees the bytes and the engine's answer alike; the
    messages of a group are recorded and queued one by one. */
struct EditorBridge
{
    ProcessorHarness h;
    std::vector<juce::MidiMessage> sent;
    PanelActions actions { h.processor, [this] (const juce::MidiMessage& m)
                                        {
                                            sent.push_back (m);
                                            h.processor.queueMidi (m);
                                        } };

    SoundEngine& engine()   { return h.engine(); }

    PanelActions::MidiSink send() const                            { return actions.send; }
    PanelActions::MidiGroupSink sendGroup() const                  { return actions.sendGroup; }
    std::function<juce::String (int, int)> programName() const     { return actions.programName; }
    std::function<void (bool)> onMute (int part) const             { return actions.muteFor (part); }
    std::function<void (bool)> onSolo (int part) const             { return actions.soloFor (part); }
    std::function<void (int)> onOutput (int part) const            { return actions.outputFor (part); }

    EffectSettings getEffects()                   { return actions.getEffects(); }
    void setEffects (const EffectSettings& e)     { actions.setEffects (e); }
    SystemSettings getSystem()                    { return actions.getSystem(); }
    void setSystem (const SystemSettings& s)      { actions.setSystem (s); }

    /** One audio block: the queued editor MIDI reaches the engine. */
    void block()                                  { h.process(); }

    /** The host parameter's value in its own units. */
    int hostValue (const juce::String& id)
    {
        for (auto& e : h.processor.getHostParameters().entries)
            if (e.parameter->paramID == id)
                return juce::roundToInt (e.parameter->convertFrom0to1 (e.parameter->getValue()));

        ADD_FAILURE() << "no parameter " << id;
        return -1;
    }

    /** Runs the message loop (timers, posted messages) until the condition
        holds or the time is up; returns the condition. A busy machine may
        delay a timer tick, so callers give it far more than one period. */
    static bool pumpMessagesUntil (const std::function<bool()>& condition, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (! condition() && std::chrono::steady_clock::now() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        return condition();
    }
};
