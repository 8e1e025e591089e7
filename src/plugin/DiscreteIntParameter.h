#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** An integer parameter that declares itself discrete.

    The VST3 wrapper reports a parameter's step count only for discrete
    parameters; a plain juce::AudioParameterInt would reach the host as a
    continuous control, which then offers values between the integers.
*/
class DiscreteIntParameter  : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override    { return true; }
};
