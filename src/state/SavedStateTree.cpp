/*
 * Converts a SynthState to and from a juce::ValueTree. The tree has a root holding the version and
 * the instance settings, one part child per channel with drum-note children, and an effects child
 * and a system child. Writing stores the fields as they are, adding 1 to the channel and the
 * output, and leaves out values that reading restores by itself: drum notes at their default, an
 * empty sound bank, colour 0. Reading starts from defaults and lets each element that is present
 * overwrite them. It treats the tree as outside data, so every value is clamped or checked before
 * it is stored, and unknown children are skipped.
 */
#include "SavedStateTree.h"
#include "StateIds.h"
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"

#include <cmath>
#include <algorithm>

namespace ids = StateIds;

namespace
{
    // Written into every saved tree; synthStateFromTree refuses any tree that states a higher
    // number.
    constexpr int currentVersion = 1;

    //==============================================================================
    // Ranges of the fields that are narrower than a MIDI data byte.
    struct Range
    {
        // Both bounds are inclusive; clamp moves any value outside them to the nearer bound, so 80
        // on eqGainRange gives 76.
        int min;
        int max;

        int clamp (int value) const noexcept    { return juce::jlimit (min, max, value); }
    };

    // The colour and the output are held 0-based; the output goes into the tree as 1..4.
    constexpr Range colourRange     {    0,    3 };
    constexpr Range outputRange     {    0,    3 };
    constexpr Range eqGainRange     {   52,   76 };
    constexpr Range coarseRange     {   16,  112 };
    constexpr Range fineRange       {   14,  114 };
    constexpr Range bendRangeRange  {    0,   24 };
    constexpr Range drumPanRange    {    1,  127 };
    constexpr Range masterTuneRange { 4153, 4662 };
    constexpr Range keyShiftRange   {  -24,   24 };

    // Used when the property is missing or is NaN; any other scale outside 0.5..3.0 is clamped.
    constexpr double defaultUiScale = 1.0;
    constexpr double minUiScale     = 0.5;
    constexpr double maxUiScale     = 3.0;

    //==============================================================================
    int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
    {
        // The fallback becomes the property default, so a missing property returns it.
        return intFromVar (tree.getProperty (name, fallback));
    }

    bool readFlag (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
    {
        // Any non-zero integer reads as on; the fallback passes through as 1 or 0.
        return readInt (tree, name, fallback ? 1 : 0) != 0;
    }

    int readInt7In (const juce::ValueTree& tree, const juce::Identifier& name, int current, Range range)
    {
        // The current value serves as the fallback. Clamping runs after readInt7, so the field's
        // narrower range holds whatever readInt7 returns.
        return range.clamp (readInt7 (tree, name, current));
    }

    int flag (bool on) noexcept     { return on ? 1 : 0; }

    //==============================================================================
    juce::ValueTree drumNoteToTree (int note, const DrumNote& record)
    {
        // The key number is stored as a property, so drum-note children need no particular order
        // in the part.
        juce::ValueTree tree (ids::drumNoteType);
        tree.setProperty (ids::note,   note,          nullptr);
        tree.setProperty (ids::level,  record.level,  nullptr);
        tree.setProperty (ids::pan,    record.pan,    nullptr);
        tree.setProperty (ids::coarse, record.coarse, nullptr);
        tree.setProperty (ids::fine,   record.fine,   nullptr);
        tree.setProperty (ids::reverb, record.reverb, nullptr);
        tree.setProperty (ids::chorus, record.chorus, nullptr);
        return tree;
    }

    juce::ValueTree partToTree (const SynthState& state, int index)
    {
        const auto i = static_cast<size_t> (index);
        const auto& part = state.parts[i];

        juce::ValueTree tree (ids::partType);
        // The channel is stored as 1..16 and the output as 1..4; synthStateFromTree and readPart
        // subtract the 1 again.
        tree.setProperty (ids::channel, index + 1,              nullptr);
        tree.setProperty (ids::bankMsb, part.bankMsb,           nullptr);
        tree.setProperty (ids::bankLsb, part.bankLsb,           nullptr);
        tree.setProperty (ids::program, part.program,           nullptr);
        tree.setProperty (ids::drum,    flag (part.drum),       nullptr);
        tree.setProperty (ids::level,   part.level,             nullptr);
        tree.setProperty (ids::pan,     part.pan,               nullptr);
        tree.setProperty (ids::reverb,  part.reverb,            nullptr);
        tree.setProperty (ids::chorus,  part.chorus,            nullptr);
        tree.setProperty (ids::mute,    flag (state.mute[i]),   nullptr);
        tree.setProperty (ids::solo,    flag (state.solo[i]),   nullptr);
        tree.setProperty (ids::output,  state.output[i] + 1,    nullptr);

        // ids::soundControllers and ids::eqGains are indexed in step with the pointer walk over
        // PartState, so their order must follow CC71..CC78 and bass, mid, treble.
        for (int c = 0; c < PartState::numSoundControllers; ++c)
            tree.setProperty (ids::soundControllers[static_cast<size_t> (c)], part.soundControllers()[c], nullptr);

        tree.setProperty (ids::eqOn, flag (part.eqOn), nullptr);

        for (int b = 0; b < PartState::numEqBands; ++b)
            tree.setProperty (ids::eqGains[static_cast<size_t> (b)], part.eqGains()[b], nullptr);

        tree.setProperty (ids::coarse,         part.coarse,            nullptr);
        tree.setProperty (ids::fine,           part.fine,              nullptr);
        tree.setProperty (ids::bendRange,      part.bendRange,         nullptr);
        tree.setProperty (ids::modDepth,       part.modDepth,          nullptr);
        tree.setProperty (ids::mono,           flag (part.mono),       nullptr);
        tree.setProperty (ids::portamento,     flag (part.portamento), nullptr);
        tree.setProperty (ids::portamentoTime, part.portamentoTime,    nullptr);

        // Only edited keys are written. A key left out reads back as its default, because readPart
        // resets every key before it reads the children. The defaults depend on this part's drum
        // flag and program.
        for (int note = 0; note < PartState::numDrumNotes; ++note)
            if (! part.isDrumNoteAtDefault (note))
                tree.appendChild (drumNoteToTree (note, part.drumNotes[static_cast<size_t> (note)]), nullptr);

        return tree;
    }

    juce::ValueTree effectsToTree (const EffectSettings& fx)
    {
        juce::ValueTree tree (ids::effectsType);
        tree.setProperty (ids::reverbOn,       flag (fx.reverbOn),  nullptr);
        tree.setProperty (ids::reverbType,     fx.reverbType,       nullptr);
        tree.setProperty (ids::reverbTime,     fx.reverbTime,       nullptr);
        tree.setProperty (ids::chorusOn,       flag (fx.chorusOn),  nullptr);
        tree.setProperty (ids::chorusType,     fx.chorusType,       nullptr);
        tree.setProperty (ids::chorusRate,     fx.chorusRate,       nullptr);
        tree.setProperty (ids::chorusDepth,    fx.chorusDepth,      nullptr);
        tree.setProperty (ids::chorusFeedback, fx.chorusFeedback,   nullptr);
        tree.setProperty (ids::chorusToReverb, fx.chorusToReverb,   nullptr);
        return tree;
    }

    juce::ValueTree systemToTree (const SystemSettings& system)
    {
        juce::ValueTree tree (ids::systemType);
        tree.setProperty (ids::masterVolume, system.masterVolume, nullptr);
        tree.setProperty (ids::masterTune,   system.masterTune,   nullptr);
        tree.setProperty (ids::keyShift,     system.keyShift,     nullptr);
        return tree;
    }

    //==============================================================================
    void readDrumNote (const juce::ValueTree& tree, DrumNote& record)
    {
        // A missing property keeps the value already in the record, which is the set's default
        // after resetDrumNotes. Pan is clamped to 1..127, as setDrumNoteParam does.
        record.level  = readInt7 (tree, ids::level, record.level);
        record.pan    = readInt7In (tree, ids::pan, record.pan, drumPanRange);
        record.coarse = readInt7In (tree, ids::coarse, record.coarse, coarseRange);
        record.fine   = readInt7In (tree, ids::fine, record.fine, fineRange);
        record.reverb = readInt7 (tree, ids::reverb, record.reverb);
        record.chorus = readInt7 (tree, ids::chorus, record.chorus);
    }

    // Reads one "Part" element over the values that earlier elements for the
    // same channel left, except mute, solo and output, which every element
    // states for itself.
    void readPart (const juce::ValueTree& tree, SynthState& state, int index)
    {
        const auto i = static_cast<size_t> (index);
        auto& part = state.parts[i];

        part.bankMsb = readInt7 (tree, ids::bankMsb, part.bankMsb);
        part.bankLsb = readInt7 (tree, ids::bankLsb, part.bankLsb);
        part.program = readInt7 (tree, ids::program, part.program);
        // Bank, program and drum flag are read before resetDrumNotes below, because the drum-note
        // defaults depend on the drum flag and the program.
        part.drum    = readFlag (tree, ids::drum, part.drum);

        part.level  = readInt7 (tree, ids::level, part.level);
        part.pan    = readInt7 (tree, ids::pan, part.pan);
        part.reverb = readInt7 (tree, ids::reverb, part.reverb);
        part.chorus = readInt7 (tree, ids::chorus, part.chorus);

        // A missing mute or solo reads as off, not as the value an earlier element for the channel
        // gave.
        state.mute[i] = readFlag (tree, ids::mute, false);
        state.solo[i] = readFlag (tree, ids::solo, false);

        // Clamped before the subtraction: the text is outside data.
        state.output[i] = juce::jlimit (outputRange.min + 1, outputRange.max + 1, readInt (tree, ids::output, 1)) - 1;

        // PartState's static_asserts keep these eight fields contiguous, so the pointer walk
        // reaches each of them.
        auto* controllers = part.soundControllers();

        for (int c = 0; c < PartState::numSoundControllers; ++c)
            controllers[c] = readInt7 (tree, ids::soundControllers[static_cast<size_t> (c)], controllers[c]);

        part.eqOn = readFlag (tree, ids::eqOn, part.eqOn);

        auto* gains = part.eqGains();

        for (int b = 0; b < PartState::numEqBands; ++b)
            gains[b] = readInt7In (tree, ids::eqGains[static_cast<size_t> (b)], gains[b], eqGainRange);

        part.coarse    = readInt7In (tree, ids::coarse, part.coarse, coarseRange);
        part.fine      = readInt7In (tree, ids::fine, part.fine, fineRange);
        part.bendRange = readInt7In (tree, ids::bendRange, part.bendRange, bendRangeRange);
        part.modDepth  = readInt7 (tree, ids::modDepth, part.modDepth);

        part.mono           = readFlag (tree, ids::mono, part.mono);
        part.portamento     = readFlag (tree, ids::portamento, part.portamento);
        part.portamentoTime = readInt7 (tree, ids::portamentoTime, part.portamentoTime);

        // Saved edits belong to the drum set just read; start from its defaults.
        part.resetDrumNotes();

        // Children of another type, or with a note outside 0..127, are skipped; a missing note
        // reads as -1. Because resetDrumNotes runs for each part element, only the drum-note
        // children of the last element read for a channel remain. A key given twice is read twice,
        // and the later child wins for each property it has.
        for (const auto& child : tree)
        {
            const auto note = readInt (child, ids::note, -1);

            if (child.hasType (ids::drumNoteType) && juce::isPositiveAndBelow (note, PartState::numDrumNotes))
                readDrumNote (child, part.drumNotes[static_cast<size_t> (note)]);
        }
    }

    void readEffects (const juce::ValueTree& tree, EffectSettings& fx)
    {
        // An unknown reverb or chorus type code falls back to the EffectSettings default, not to
        // the value held before; the other fields keep their previous value when missing.
        constexpr EffectSettings defaults;

        fx.reverbOn = readFlag (tree, ids::reverbOn, fx.reverbOn);

        const auto reverbType = readInt7 (tree, ids::reverbType, fx.reverbType);
        fx.reverbType = findGm2ReverbType (reverbType) != nullptr ? reverbType : defaults.reverbType;
        fx.reverbTime = readInt7 (tree, ids::reverbTime, fx.reverbTime);

        fx.chorusOn = readFlag (tree, ids::chorusOn, fx.chorusOn);

        const auto chorusType = readInt7 (tree, ids::chorusType, fx.chorusType);
        fx.chorusType     = findGm2ChorusType (chorusType) != nullptr ? chorusType : defaults.chorusType;
        fx.chorusRate     = readInt7 (tree, ids::chorusRate, fx.chorusRate);
        fx.chorusDepth    = readInt7 (tree, ids::chorusDepth, fx.chorusDepth);
        fx.chorusFeedback = readInt7 (tree, ids::chorusFeedback, fx.chorusFeedback);
        fx.chorusToReverb = readInt7 (tree, ids::chorusToReverb, fx.chorusToReverb);
    }

    void readSystem (const juce::ValueTree& tree, SystemSettings& system)
    {
        system.masterVolume = readInt7 (tree, ids::masterVolume, system.masterVolume);
        // Master tune and key shift are read with readInt, not readInt7, because their ranges
        // leave 0..127 (key shift goes down to -24), and are then clamped.
        system.masterTune   = masterTuneRange.clamp (readInt (tree, ids::masterTune, system.masterTune));
        system.keyShift     = keyShiftRange.clamp (readInt (tree, ids::keyShift, system.keyShift));
    }

    double readUiScale (const juce::ValueTree& tree)
    {
        // A missing property yields 1.0.
        const auto scale = doubleFromVar (tree.getProperty (ids::uiScale, defaultUiScale));

        // "nan" is a number to the text conversion; an editor cannot be drawn at it.
        if (std::isnan (scale))
            return defaultUiScale;

        // Infinity clamps to a bound. NaN is caught above because both comparisons inside jlimit
        // are false for it, so it would pass through unchanged.
        return juce::jlimit (minUiScale, maxUiScale, scale);
    }
}

//==============================================================================
juce::ValueTree synthStateToTree (const SynthState& state)
{
    juce::ValueTree root (ids::rootType);
    root.setProperty (ids::version, currentVersion, nullptr);
    // Written with every digit it needs, so that it reads back exactly.
    root.setProperty (ids::uiScale, doubleToText (state.uiScale), nullptr);

    // Left out when empty; reading turns a missing property into an empty string, so both cases
    // give the same state.
    if (state.soundFont.isNotEmpty())
        root.setProperty (ids::soundFont, state.soundFont, nullptr);

    // Left out at 0, which is also what reading uses when the property is missing.
    if (state.displayColour != 0)
        root.setProperty (ids::displayColour, state.displayColour, nullptr);

    // Each of the 16 parts is written with its channel number, so the reader can place them in any
    // order.
    for (int i = 0; i < SynthState::numParts; ++i)
        root.appendChild (partToTree (state, i), nullptr);

    root.appendChild (effectsToTree (state.effects), nullptr);
    root.appendChild (systemToTree (state.system), nullptr);
    return root;
}

std::optional<SynthState> synthStateFromTree (const juce::ValueTree& tree)
{
    // Any root of another type is refused outright, so an unrelated XML file yields no state.
    if (! tree.isValid() || ! tree.hasType (ids::rootType))
        return std::nullopt;

    // Trees without a version predate it and read like version 1.
    if (readInt (tree, ids::version, 0) > currentVersion)
        return std::nullopt;

    SynthState state;
    state.uiScale = readUiScale (tree);
    state.soundFont = tree.getProperty (ids::soundFont, juce::String()).toString();
    state.displayColour = colourRange.clamp (readInt (tree, ids::displayColour, 0));
    // Parts start from makeGm2DefaultParts, so a channel without a part element, or with missing
    // properties, keeps those values.
    state.parts = makeGm2DefaultParts();

    // A missing channel reads as 0 and is skipped, as is anything outside 1..16. Two elements for
    // one channel are both read, in tree order.
    for (const auto& child : tree)
    {
        const auto channel = readInt (child, ids::channel, 0);

        if (child.hasType (ids::partType) && channel >= 1 && channel <= SynthState::numParts)
            readPart (child, state, channel - 1);
    }

    // getChildWithName takes the first child of that type; without one, the SynthState defaults
    // stay.
    if (const auto effects = tree.getChildWithName (ids::effectsType); effects.isValid())
        readEffects (effects, state.effects);

    if (const auto system = tree.getChildWithName (ids::systemType); system.isValid())
        readSystem (system, state.system);

    return state;
}
