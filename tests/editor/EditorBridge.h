#pragma once

#include "engine/SettingsWords.h"
#include "support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

//==============================================================================
/** A running processor on the test bank and the function objects through
    which the editor's pages reach it: MIDI into the processor's queue, the
    engine's per-part atomics, and the two settings words. Every message a
    widget sends is also recorded, so a test sees the bytes and the engine's
    answer alike. */
struct EditorBridge
{
    ProcessorHarness h;
    std::vector<juce::MidiMessage> sent;

    SoundEngine& engine()   { return h.engine(); }

    std::function<void (const juce::MidiMessage&)> send()
    {
        return [this] (const juce::MidiMessage& m) { sent.push_back (m); h.processor.queueMidi (m); };
    }

    std::function<juce::String (int, int)> programName()
    {
        return [this] (int bank, int program) { return engine().presetName (bank, program); };
    }

    std::function<void (bool)> onMute (int part)   { return [this, part] (bool v) { engine().muted[(size_t) part].exchange (v); }; }
    std::function<void (bool)> onSolo (int part)   { return [this, part] (bool v) { engine().soloed[(size_t) part].exchange (v); }; }
    std::function<void (int)> onOutput (int part)
    {
        return [this, part] (int output) { engine().partOutput[(size_t) part].exchange (juce::jlimit (0, 3, output)); };
    }

    EffectSettings getEffects()                   { return SettingsWords::unpackEffects (engine().effectsWord.load()); }
    void setEffects (const EffectSettings& e)     { engine().effectsWord.store (SettingsWords::packEffects (e)); }
    SystemSettings getSystem()                    { return SettingsWords::unpackSystem (engine().systemWord.load()); }
    void setSystem (const SystemSettings& s)      { engine().systemWord.store (SettingsWords::packSystem (s)); }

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

    /** Runs the message loop (timers, posted messages) for a while. */
    static void pumpMessages (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }
};
