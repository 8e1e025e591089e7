#pragma once

#include "state/SynthState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class SoundEngine;

//==============================================================================
/** The automatable parameters that the plug-in publishes, as views of the
    engine's settings, kept in step in both directions without echo.

    A host change is applied by the next block and, once rendered, becomes
    the entry's lastValue, so the timer finds nothing to push. An engine
    change is first recorded in lastValue by the timer, so the block that
    follows finds the host value equal to it and applies nothing.
*/
class HostParameters
{
public:
    /** The settings an entry can mirror; the first twelve are also the
        indices of their entries. */
    enum Kind
    {
        reverbOn, reverbType, reverbTime, chorusOn, chorusType, chorusRate, chorusDepth,
        chorusFeedback, chorusToReverb, masterVolume, masterTune, keyShift, partEqOn, partEqBand
    };

    static constexpr int numParameters = 76;    // 12 effect and system settings, 16 parts x 4

    /** One host parameter and the engine setting it mirrors. */
    struct Entry
    {
        int kind = 0;                   // 0..13: which setting
        int part = 0;                   // part index for the equaliser kinds
        int band = 0;                   // 0 bass, 1 mid, 2 treble
        juce::RangedAudioParameter* parameter = nullptr;    // owned by the processor
        std::atomic<int> lastValue { 0 };   // last value host and engine agreed on
        int pendingValue = 0;           // [audio] applied by the current block
        bool pending = false;           // [audio] applied but not yet committed
        uint32_t readStored = 0;        // [audio] the stored value the last quick read saw
        int readSetting = 0;            // [audio] and the engine integer it stood for
        std::atomic<int64_t> changedAt { 0 };   // [any] the queue clock when the parameter's value was last set
    };

    /** [message] Creates the parameters and adds them to the processor, in
        the order of the entries. Each setting of a parameter's value, on
        any thread, is dated by the queue clock: the count of editor
        messages queued so far, so that a block can tell which of a host
        change and a queued edit came later. */
    HostParameters (juce::AudioProcessor& processor, const std::atomic<int64_t>& queueClock);

    /** [any] The entry's host value as an engine integer: a type code for
        the two type choices, 0 or 1 for switches. */
    static int readHostValue (const Entry& entry) noexcept;

    /** [audio] The same as readHostValue, converted afresh only when the
        parameter's stored value moved since the last call for this entry:
        most blocks find every parameter where it was, and the conversion
        through the parameter's range is the costly part of a read. */
    static int readHostValueQuickly (Entry& entry) noexcept;

    /** [any] The engine integer a normalised value of the entry's parameter
        stands for; for a value that is not finite, the one last agreed. */
    static int settingFor (const Entry& entry, float normalisedValue) noexcept;

    /** [message] Pushes engine values that changed since host and engine
        last agreed to the host, each as a gesture of its own. A parameter
        the host changed since is left alone: a block applies the host's
        change, which is the later of the two. */
    void updateFromEngine (const SoundEngine& engine);

    /** [message] The same, with the parts' equalisers taken from these parts
        (the processor passes a restored state's parts until the engine has
        played them). */
    void updateFromEngine (const SoundEngine& engine, const std::array<PartState, SynthState::numParts>& parts);

    /** [message] Puts the host's values that no block has applied yet
        (the host moved them while no audio ran) into a state about to be
        saved: they are what the next block would apply. */
    void addUnappliedHostValues (SynthState& state) const;

    /** [message] The parameters whose value the host left between two of
        their settings (a switch at 0.46, say: off), by parameter id; an
        invalid tree when there are none. Saved with the state, so that a
        restore gives the host back the very value it had. */
    juce::ValueTree valuesBetweenSettings() const;

    /** [message] Sets every parameter to a state the processor has just
        restored, and records it as agreed: the host reads the restored
        values as soon as the restore returns, with no gesture, and no block
        applies them a second time. A value saved by valuesBetweenSettings
        is taken where it stands for the restored setting. */
    void showRestoredState (const SynthState& state, const juce::ValueTree& savedValues = {});

    /** Fixed for the processor's lifetime: the audio thread walks it. */
    std::array<Entry, numParameters> entries;

private:
    JUCE_DECLARE_NON_COPYABLE (HostParameters)
};

//==============================================================================
/** [message] A new integer parameter, owned by the caller until it is added:
    version hint 1, step 1, and toText of the value as its text. Text typed in
    the host is read in every form toText shows, and a whole number inside
    the range in the parameter's own units; other text names no value and
    reads as NaN. It reports itself as discrete, so that hosts get its real
    step count. */
juce::AudioParameterInt* intParam (const juce::String& id, const juce::String& name,
                                   int min, int max, int defaultValue,
                                   std::function<juce::String (int)> toText);

/** [any] The state a text typed for a switch names: "on", "yes" or "true",
    "off", "no" or "false" in any case, or a whole number (on when not 0), as
    the framework reads a switch; nothing for any other text. */
std::optional<bool> switchForText (const juce::String& text);
