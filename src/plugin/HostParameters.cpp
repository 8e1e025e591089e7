#include "HostParameters.h"

#include "engine/SoundEngine.h"
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"
#include "plugin/DiscreteIntParameter.h"
#include "plugin/ValueTexts.h"

namespace
{
    constexpr int versionHint = 1;
    constexpr const char* bandNames[PartState::numEqBands] = { "Bass", "Mid", "Treble" };

    // The choice parameters index the type tables; a code missing from a
    // table shows as the GM2 default type.
    int reverbTypeIndexOf (int code) noexcept
    {
        const auto index = gm2ReverbTypeIndex (code);
        return index >= 0 ? index : 4;
    }

    int chorusTypeIndexOf (int code) noexcept
    {
        const auto index = gm2ChorusTypeIndex (code);
        return index >= 0 ? index : 2;
    }

    juce::AudioParameterBool* boolParam (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        return new juce::AudioParameterBool ({ id, versionHint }, name, defaultValue);
    }

    juce::AudioParameterChoice* choiceParam (const juce::String& id, const juce::String& name,
                                             const juce::StringArray& choices, int defaultIndex)
    {
        return new juce::AudioParameterChoice ({ id, versionHint }, name, choices, defaultIndex);
    }
}

//==============================================================================
juce::AudioParameterInt* intParam (const juce::String& id, const juce::String& name,
                                   int min, int max, int defaultValue,
                                   std::function<juce::String (int)> toText)
{
    auto attributes = juce::AudioParameterIntAttributes()
                          .withStringFromValueFunction ([toText = std::move (toText)] (int value, int) { return toText (value); });

    return new DiscreteIntParameter ({ id, versionHint }, name, min, max, defaultValue, attributes);
}

//==============================================================================
HostParameters::HostParameters (juce::AudioProcessor& processor)
{
    size_t next = 0;

    auto add = [&] (juce::RangedAudioParameter* parameter, int kind, int part = 0, int band = 0)
    {
        processor.addParameter (parameter);

        auto& entry = entries[next++];
        entry.kind = kind;
        entry.part = part;
        entry.band = band;
        entry.parameter = parameter;
    };

    auto plainText = [] (int v) { return juce::String (v); };

    //   kind            parameter
    add (boolParam   ("reverbOn",       "Reverb On",             true),                                           reverbOn);
    add (choiceParam ("reverbType",     "Reverb Type",           reverbTypeNames(), reverbTypeIndexOf (4)),       reverbType);
    add (intParam    ("reverbTime",     "Reverb Time",           0, 127, 64, reverbTimeText),                     reverbTime);
    add (boolParam   ("chorusOn",       "Chorus On",             true),                                           chorusOn);
    add (choiceParam ("chorusType",     "Chorus Type",           chorusTypeNames(), chorusTypeIndexOf (2)),       chorusType);
    add (intParam    ("chorusRate",     "Chorus Rate",           0, 127, 3, chorusRateText),                      chorusRate);
    add (intParam    ("chorusDepth",    "Chorus Depth",          0, 127, 19, chorusDepthText),                    chorusDepth);
    add (intParam    ("chorusFeedback", "Chorus Feedback",       0, 127, 8, chorusFeedbackText),                  chorusFeedback);
    add (intParam    ("chorusToReverb", "Chorus Send To Reverb", 0, 127, 0, chorusSendText),                      chorusToReverb);
    add (intParam    ("masterVolume",   "Master Volume",         0, 127, 127, plainText),                         masterVolume);
    add (intParam    ("masterTune",     "Master Tune",           4153, 4662, 4400, masterTuneText),               masterTune);
    add (intParam    ("keyShift",       "Key Shift",             -24, 24, 0, signedText),                         keyShift);

    const PartState defaults;

    for (int part = 0; part < SynthState::numParts; ++part)
    {
        const juce::String n (part + 1);
        add (boolParam ("eqOn" + n, "Part " + n + " EQ On", defaults.eqOn), partEqOn, part);

        for (int band = 0; band < PartState::numEqBands; ++band)
        {
            const juce::String bandName (bandNames[band]);
            add (intParam ("eq" + bandName + n, "Part " + n + " EQ " + bandName, 52, 76, defaults.eqGains()[band], eqBandText),
                 partEqBand, part, band);
        }
    }

    jassert (next == entries.size());

    for (auto& entry : entries)
        entry.lastValue.store (readHostValue (entry));
}

int HostParameters::readHostValue (const Entry& entry) noexcept
{
    const auto& range = entry.parameter->getNormalisableRange();
    const auto p = juce::jlimit (0.0f, 1.0f, entry.parameter->getValue());
    const auto x = juce::roundToInt (range.snapToLegalValue (range.convertFrom0to1 (p)));

    switch (entry.kind)
    {
        case reverbType:  return gm2ReverbTypes[(size_t) juce::jlimit (0, numGm2ReverbTypes - 1, x)].code;
        case chorusType:  return gm2ChorusTypes[(size_t) juce::jlimit (0, numGm2ChorusTypes - 1, x)].code;
        default:          return x;
    }
}

void HostParameters::updateFromEngine (const SoundEngine& engine)
{
    const auto effects = SettingsWords::unpackEffects (engine.effectsWord.load());
    const auto system  = SettingsWords::unpackSystem (engine.systemWord.load());

    // eq on, bass, mid, treble of each part
    std::array<std::array<int, 1 + PartState::numEqBands>, SynthState::numParts> partEq {};

    for (int part = 0; part < SynthState::numParts; ++part)
    {
        const auto state = engine.getPartState (part);
        partEq[(size_t) part] = { state.eqOn ? 1 : 0, state.eqBass, state.eqMid, state.eqTreble };
    }

    auto engineValue = [&] (const Entry& entry)
    {
        switch (entry.kind)
        {
            case reverbOn:        return effects.reverbOn ? 1 : 0;
            case reverbType:      return effects.reverbType;
            case reverbTime:      return effects.reverbTime;
            case chorusOn:        return effects.chorusOn ? 1 : 0;
            case chorusType:      return effects.chorusType;
            case chorusRate:      return effects.chorusRate;
            case chorusDepth:     return effects.chorusDepth;
            case chorusFeedback:  return effects.chorusFeedback;
            case chorusToReverb:  return effects.chorusToReverb;
            case masterVolume:    return system.masterVolume;
            case masterTune:      return system.masterTune;
            case keyShift:        return system.keyShift;
            case partEqOn:        return partEq[(size_t) entry.part][0];
            case partEqBand:      return partEq[(size_t) entry.part][(size_t) entry.band + 1];
            default:              return entry.lastValue.load();
        }
    };

    for (auto& entry : entries)
    {
        const auto m = engineValue (entry);

        if (m == entry.lastValue.load())
            continue;

        // The host is told before the value is recorded. Recorded first, a
        // block running in between would find the host's old value differing
        // from it and take that for a host change, undoing the engine's.
        // This way such a block finds the new value in both places, or the
        // new host value alone, which it applies to an engine that already
        // holds it.
        if (readHostValue (entry) != m)
        {
            const auto hostValue = entry.kind == reverbType ? reverbTypeIndexOf (m)
                                 : entry.kind == chorusType ? chorusTypeIndexOf (m)
                                                            : m;

            auto& parameter = *entry.parameter;
            const auto& range = parameter.getNormalisableRange();

            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) hostValue)));
            parameter.endChangeGesture();
        }

        entry.lastValue.store (m);
    }
}
