#include "HostParameters.h"

#include "engine/SoundEngine.h"
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"
#include "plugin/DiscreteIntParameter.h"
#include "plugin/ValueTexts.h"
#include "state/StateIds.h"
#include "state/SynthState.h"
#include "widgets/TypedValue.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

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

    /** A switch whose typed text must name a state: one of the framework's
        words, or a number. Other text reads as NaN, no value. */
    class SwitchParameter  : public juce::AudioParameterBool
    {
    public:
        using juce::AudioParameterBool::AudioParameterBool;

        std::function<void()> onChange;     // [any] called by every setting of the value

        void valueChanged (bool) override
        {
            if (onChange)
                onChange();
        }

        float getValueForText (const juce::String& text) const override
        {
            if (const auto on = switchForText (text))
                return *on ? 1.0f : 0.0f;

            return std::numeric_limits<float>::quiet_NaN();
        }
    };

    juce::AudioParameterBool* boolParam (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        return new SwitchParameter ({ id, versionHint }, name, defaultValue);
    }

    /** A choice whose typed text must name one of its choices; other text
        reads as NaN, no value. */
    class NamedChoiceParameter  : public juce::AudioParameterChoice
    {
    public:
        NamedChoiceParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& choiceNames, int defaultIndex)
            : juce::AudioParameterChoice (id, name, choiceNames, defaultIndex)
        {
        }

        float getValueForText (const juce::String& text) const override
        {
            // A name typed in any case; the framework's own reading takes only the exact name.
            const auto named = [this] (int index) { return choices[index]; };

            if (const auto index = findValueForText (text, 0, choices.size() - 1, named))
                return convertTo0to1 ((float) *index);

            return std::numeric_limits<float>::quiet_NaN();
        }
    };

    /** What the entry's parameter holds, cheaply read: a switch keeps the
        normalised value the host gave it, so its bits; an integer or choice
        parameter keeps a whole number of its range (every way of setting one
        snaps the value to the range's steps), which its integer read gives
        exactly. Equal stored values give equal host values. */
    uint32_t storedValueOf (const HostParameters::Entry& entry) noexcept
    {
        switch (entry.kind)
        {
            case HostParameters::reverbOn:
            case HostParameters::chorusOn:
            case HostParameters::partEqOn:
                return std::bit_cast<uint32_t> (entry.parameter->getValue());

            case HostParameters::reverbType:
            case HostParameters::chorusType:
                return (uint32_t) static_cast<const juce::AudioParameterChoice*> (entry.parameter)->getIndex();

            default:
                return (uint32_t) static_cast<const juce::AudioParameterInt*> (entry.parameter)->get();
        }
    }

    juce::AudioParameterChoice* choiceParam (const juce::String& id, const juce::String& name,
                                             const juce::StringArray& choices, int defaultIndex)
    {
        return new NamedChoiceParameter ({ id, versionHint }, name, choices, defaultIndex);
    }

    /** A whole number the framework reads as it stands: digits, perhaps
        after a minus sign (a plus sign is the value texts' own), and few
        enough to fit an int. */
    bool isWholeNumber (const juce::String& text)
    {
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        return digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789");
    }

    /** The value of a text typed for an integer parameter. A whole number
        inside the range is taken in the parameter's own units, as the
        framework reads it; any other text is matched against the value texts
        the way the editor reads a typed value (the text itself, or its
        number with or without the unit), so that what the host shows can be
        typed back. Text that neither reads names no value. */
    std::optional<int> valueForText (const juce::String& typed, int min, int max, const std::function<juce::String (int)>& toText)
    {
        const auto text = typed.trim();

        if (isWholeNumber (text))
            if (const auto whole = text.getIntValue(); whole >= min && whole <= max)
                return whole;

        return findValueForText (text, min, max, toText);
    }
}

//==============================================================================
juce::AudioParameterInt* intParam (const juce::String& id, const juce::String& name,
                                   int min, int max, int defaultValue,
                                   std::function<juce::String (int)> toText)
{
    auto fromText = [toText, min, max] (const juce::String& text) { return valueForText (text, min, max, toText); };

    auto attributes = juce::AudioParameterIntAttributes()
                          .withStringFromValueFunction ([toText = std::move (toText)] (int value, int) { return toText (value); });

    return new DiscreteIntParameter ({ id, versionHint }, name, min, max, defaultValue, attributes, std::move (fromText));
}

std::optional<bool> switchForText (const juce::String& typed)
{
    const auto text = typed.trim().toLowerCase();

    for (const auto* word : { "on", "yes", "true" })
        if (text == word)
            return true;

    for (const auto* word : { "off", "no", "false" })
        if (text == word)
            return false;

    // A number, read as the framework reads it: a whole number not 0 is on.
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;

    if (digits.isNotEmpty() && juce::CharacterFunctions::isDigit (digits[0]))
        return text.getIntValue() != 0;

    return std::nullopt;
}

//==============================================================================
HostParameters::HostParameters (juce::AudioProcessor& processor, const std::atomic<int64_t>& queueClock)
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

        auto date = [&entry, &queueClock] { entry.changedAt.store (queueClock.load()); };

        if (auto* s = dynamic_cast<SwitchParameter*> (parameter))
            s->onChange = date;
        else if (auto* i = dynamic_cast<DiscreteIntParameter*> (parameter))
            i->onChange = date;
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
    {
        entry.lastValue.store (readHostValue (entry));
        entry.readStored = storedValueOf (entry);
        entry.readSetting = entry.lastValue.load();
    }
}

int HostParameters::readHostValue (const Entry& entry) noexcept
{
    return settingFor (entry, entry.parameter->getValue());
}

int HostParameters::readHostValueQuickly (Entry& entry) noexcept
{
    const auto stored = storedValueOf (entry);

    if (stored != entry.readStored)
    {
        entry.readStored = stored;
        entry.readSetting = readHostValue (entry);
    }

    return entry.readSetting;
}

int HostParameters::settingFor (const Entry& entry, float normalisedValue) noexcept
{
    // Not a number stands for no value at all: the setting stays as agreed.
    // (Clamping would not catch it, and rounding makes it the range's start.)
    if (! std::isfinite (normalisedValue))
        return entry.lastValue.load();

    const auto& range = entry.parameter->getNormalisableRange();
    const auto p = juce::jlimit (0.0f, 1.0f, normalisedValue);
    const auto x = juce::roundToInt (range.snapToLegalValue (range.convertFrom0to1 (p)));

    switch (entry.kind)
    {
        case reverbType:  return gm2ReverbTypes[(size_t) juce::jlimit (0, numGm2ReverbTypes - 1, x)].code;
        case chorusType:  return gm2ChorusTypes[(size_t) juce::jlimit (0, numGm2ChorusTypes - 1, x)].code;
        default:          return x;
    }
}

namespace
{
    /** The engine integer an entry mirrors, out of a set of settings. */
    int settingOf (const HostParameters::Entry& entry, const EffectSettings& effects, const SystemSettings& system,
                   const std::array<PartState, SynthState::numParts>& parts) noexcept
    {
        using Kind = HostParameters::Kind;
        const auto& part = parts[(size_t) juce::jlimit (0, SynthState::numParts - 1, entry.part)];

        switch (entry.kind)
        {
            case Kind::reverbOn:        return effects.reverbOn ? 1 : 0;
            case Kind::reverbType:      return effects.reverbType;
            case Kind::reverbTime:      return effects.reverbTime;
            case Kind::chorusOn:        return effects.chorusOn ? 1 : 0;
            case Kind::chorusType:      return effects.chorusType;
            case Kind::chorusRate:      return effects.chorusRate;
            case Kind::chorusDepth:     return effects.chorusDepth;
            case Kind::chorusFeedback:  return effects.chorusFeedback;
            case Kind::chorusToReverb:  return effects.chorusToReverb;
            case Kind::masterVolume:    return system.masterVolume;
            case Kind::masterTune:      return system.masterTune;
            case Kind::keyShift:        return system.keyShift;
            case Kind::partEqOn:        return part.eqOn ? 1 : 0;
            case Kind::partEqBand:      return part.eqGains()[juce::jlimit (0, PartState::numEqBands - 1, entry.band)];
            default:                    return entry.lastValue.load();
        }
    }

    /** The parameter's normalised value that shows an engine integer. */
    float normalisedValueOf (const HostParameters::Entry& entry, int engineValue) noexcept
    {
        const auto hostValue = entry.kind == HostParameters::reverbType ? reverbTypeIndexOf (engineValue)
                             : entry.kind == HostParameters::chorusType ? chorusTypeIndexOf (engineValue)
                                                                        : engineValue;
        const auto& range = entry.parameter->getNormalisableRange();
        return range.convertTo0to1 (range.snapToLegalValue ((float) hostValue));
    }

    /** A normalised value saved under a parameter's id: a number from 0 to 1. */
    std::optional<float> savedValue (const juce::ValueTree& values, const juce::String& id)
    {
        const auto text = values.getProperty (id).toString().trim();

        if (text.isEmpty() || ! text.containsOnly ("0123456789.eE+-"))
            return std::nullopt;

        // Host input: juce::String's own reading overflows an int on a long exponent.
        const auto value = doubleFromVar (text);

        if (! (value >= 0.0 && value <= 1.0))
            return std::nullopt;

        return (float) value;
    }

    std::array<PartState, SynthState::numParts> partsOf (const SoundEngine& engine)
    {
        std::array<PartState, SynthState::numParts> parts;

        for (int part = 0; part < SynthState::numParts; ++part)
            parts[(size_t) part] = engine.getPartState (part);

        return parts;
    }
}

void HostParameters::updateFromEngine (const SoundEngine& engine)
{
    updateFromEngine (engine, partsOf (engine));
}

void HostParameters::updateFromEngine (const SoundEngine& engine, const std::array<PartState, SynthState::numParts>& parts)
{
    const auto effects = SettingsWords::unpackEffects (engine.effectsWord.load());
    const auto system  = SettingsWords::unpackSystem (engine.systemWord.load());

    for (auto& entry : entries)
    {
        const auto m = settingOf (entry, effects, system, parts);

        if (m == entry.lastValue.load())
            continue;

        // A host change that no block has applied yet came after the engine's.
        if (const auto v = readHostValue (entry); v != entry.lastValue.load() && v != m)
            continue;

        // The host is told before the value is recorded. Recorded first, a
        // block running in between would find the host's old value differing
        // from it and take that for a host change, undoing the engine's.
        // This way such a block finds the new value in both places, or the
        // new host value alone, which it applies to an engine that already
        // holds it.
        if (readHostValue (entry) != m)
        {
            auto& parameter = *entry.parameter;
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (normalisedValueOf (entry, m));
            parameter.endChangeGesture();
        }

        entry.lastValue.store (m);
    }
}

void HostParameters::addUnappliedHostValues (SynthState& state) const
{
    for (const auto& entry : entries)
    {
        const auto v = readHostValue (entry);

        if (v == entry.lastValue.load())
            continue;

        auto& part = state.parts[(size_t) juce::jlimit (0, SynthState::numParts - 1, entry.part)];

        switch (entry.kind)
        {
            case reverbOn:        state.effects.reverbOn = v != 0;     break;
            case reverbType:      state.effects.reverbType = v;        break;
            case reverbTime:      state.effects.reverbTime = v;        break;
            case chorusOn:        state.effects.chorusOn = v != 0;     break;
            case chorusType:      state.effects.chorusType = v;        break;
            case chorusRate:      state.effects.chorusRate = v;        break;
            case chorusDepth:     state.effects.chorusDepth = v;       break;
            case chorusFeedback:  state.effects.chorusFeedback = v;    break;
            case chorusToReverb:  state.effects.chorusToReverb = v;    break;
            case masterVolume:    state.system.masterVolume = v;       break;
            case masterTune:      state.system.masterTune = v;         break;
            case keyShift:        state.system.keyShift = v;           break;
            case partEqOn:        part.eqOn = v != 0;                  break;
            case partEqBand:      part.eqGains()[juce::jlimit (0, PartState::numEqBands - 1, entry.band)] = v; break;
            default:              break;
        }
    }
}

juce::ValueTree HostParameters::valuesBetweenSettings() const
{
    juce::ValueTree values (StateIds::hostValuesType);

    for (const auto& entry : entries)
    {
        const auto value = entry.parameter->getValue();

        if (value != normalisedValueOf (entry, readHostValue (entry)))
            values.setProperty (entry.parameter->getParameterID(), (double) value, nullptr);
    }

    return values.getNumProperties() > 0 ? values : juce::ValueTree();
}

void HostParameters::showRestoredState (const SynthState& state, const juce::ValueTree& savedValues)
{
    for (auto& entry : entries)
    {
        const auto m = settingOf (entry, state.effects, state.system, state.parts);
        auto value = normalisedValueOf (entry, m);

        // A value the host had left between two settings comes back as it
        // was, as long as it still stands for the restored setting.
        if (const auto saved = savedValue (savedValues, entry.parameter->getParameterID()); saved.has_value() && settingFor (entry, *saved) == m)
            value = *saved;

        // Set before recorded, for the reason given in updateFromEngine. No
        // gesture: this is no edit, and the host reads the values back
        // itself once the restore returns.
        if (entry.parameter->getValue() != value)
            entry.parameter->setValueNotifyingHost (value);

        entry.lastValue.store (m);
    }
}
