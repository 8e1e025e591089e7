#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <limits>
#include <optional>

//==============================================================================
/** An integer parameter that declares itself discrete, and whose typed text
    may name no value at all.

    The VST3 wrapper reports a parameter's step count only for discrete
    parameters; a plain juce::AudioParameterInt would reach the host as a
    continuous control, which then offers values between the integers.

    Text is read by the reader given: a value in the parameter's units
    (clamped to its range), or nothing for text that names no value, which
    then reads as NaN (the VST3 layer refuses such a value rather than take
    the range's start, as a whole-number reading of "abc" would).
*/
class DiscreteIntParameter  : public juce::AudioParameterInt
{
public:
    using TextReader = std::function<std::optional<int> (const juce::String&)>;

    DiscreteIntParameter (const juce::ParameterID& id, const juce::String& name, int min, int max, int defaultValue,
                          const juce::AudioParameterIntAttributes& attributes, TextReader textReader)
        : juce::AudioParameterInt (id, name, min, max, defaultValue, attributes),
          reader (std::move (textReader))
    {
    }

    bool isDiscrete() const override    { return true; }

    std::function<void()> onChange;     // [any] called by every setting of the value

    void valueChanged (int) override
    {
        if (onChange)
            onChange();
    }

    float getValueForText (const juce::String& text) const override
    {
        if (const auto value = reader (text))
            return convertTo0to1 ((float) *value);

        return std::numeric_limits<float>::quiet_NaN();
    }

private:
    TextReader reader;
};
