#include "HostParameters.h"

#include "engine/SoundEngine.h"

HostParameters::HostParameters (juce::AudioProcessor&)
{
}

int HostParameters::readHostValue (const Entry& entry) noexcept
{
    return entry.parameter != nullptr ? (int) entry.parameter->convertFrom0to1 (entry.parameter->getValue()) : 0;
}

void HostParameters::updateFromEngine (const SoundEngine&)
{
}
