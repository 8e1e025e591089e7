/*
 * Converts a TTS-1 settings block into a Tts1Import. convertTts1 first checks the block's length
 * and its leading size field, then wraps the block in BlockFields and fills the sixteen parts
 * through readPartFields. Parts whose raw bank MSB byte is 120 also get per-key drum settings from
 * readDrumNotes. Effects, system settings, the polyphony check and the per-part outputs follow, in
 * that order. Each reader clamps a value or substitutes a default instead of failing, and settings
 * with no counterpart are added to the warnings in the order they are met.
 */
#include "Tts1Converter.h"
#include "ByteReader.h"
#include "Tts1BlockLayout.h"

#include "engine/SoundEngine.h"
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"
#include "state/Gm2DrumKits.h"

#include <algorithm>
#include <cmath>

namespace
{
    namespace Layout = Tts1BlockLayout;
    namespace Part   = Tts1BlockLayout::Part;
    namespace Note   = Tts1BlockLayout::Note;

    // A polyphony byte other than this only adds a warning; the value is never stored.
    constexpr int defaultPolyphony  = 48;
    // Used in place of a stored reverb type that findGm2ReverbType does not know; the chorus
    // default below works the same way.
    constexpr int defaultReverbType = 4;    // Large Hall
    constexpr int defaultChorusType = 2;    // Chorus 3
    // Output bytes above this are lowered to it, so a stored 200 becomes 3.
    constexpr int maxOutput         = 3;

    // Beyond an octave either way master tune is clamped anyway; limiting
    // the tuning first keeps huge but finite values from overflowing the
    // rounding, which would land them on the wrong end of the range.
    constexpr double maxTuningCents = 1200.0;

    // result.parts is indexed with the layout's part numbers, so the two counts must agree.
    static_assert (Tts1Import::numParts == Layout::numParts);

    //==============================================================================
    /** Reads one block whose size has been checked, so every offset of the
        layout lies inside it. */
    class BlockFields
    {
    public:
        // The ByteReader keeps a pointer into block, so the block must outlive these fields.
        explicit BlockFields (const juce::MemoryBlock& block) noexcept : bytes (block) {}

        // Each accessor returns 0 for an offset outside the block, although the size check in
        // convertTts1 keeps every layout offset inside.
        int byte (size_t offset) const noexcept                 { return bytes.uint8At (offset); }
        // Drops the top bit, so 0xC5 (197) reads as 69.
        int low7 (size_t offset) const noexcept                 { return bytes.uint8At (offset) & 0x7f; }
        bool flag (size_t offset) const noexcept                { return bytes.uint8At (offset) != 0; }
        // Bytes 128..255 read as -128..-1, so 0xFF gives -1.
        int signedByte (size_t offset) const noexcept           { return bytes.int8At (offset); }
        float float32 (size_t offset) const noexcept            { return bytes.float32At (offset); }

        /** A signed offset from the centre value 64, clamped to lo..hi. */
        int centred (size_t offset, int lo, int hi) const noexcept
        {
            // A stored -16 gives 48. For coarse, which is clamped to 16..112, a stored -60 gives 4
            // and is raised to 16.
            return std::clamp (bytes.int8At (offset) + 64, lo, hi);
        }

        /** A uint32 above 127, compared unsigned, taken as 127. */
        int limited7 (size_t offset) const noexcept
        {
            // The unsigned comparison keeps 0xFFFFFFFF from turning negative; it reads as 127.
            return static_cast<int> (std::min<uint32_t> (bytes.uint32At (offset), 127));
        }

    private:
        ByteReader bytes;
    };

    //==============================================================================
    int roundHalfToEven (double value) noexcept
    {
        // Rounds to the nearest integer, with halves going to the even neighbour. 2.5 stays 2 and
        // 3.5 becomes 4. For -2.5, floor gives -3, whose remainder from fmod is -1, so the result
        // is lifted to -2.
        const auto below = std::floor (value);
        const auto fraction = value - below;
        auto result = below;

        if (fraction > 0.5 || (fraction == 0.5 && std::fmod (below, 2.0) != 0.0))
            result += 1.0;

        return static_cast<int> (result);
    }

    juce::String signedText (int value)
    {
        // Positive values get an explicit sign, so 5 reads "+5"; negative values already carry
        // "-".
        return value > 0 ? "+" + juce::String (value) : juce::String (value);
    }

    //==============================================================================
    void readPartFields (const BlockFields& block, size_t start, PartState& part)
    {
        // Bank-select bytes above 127 are limited to the field's range; the
        // drum test looks at the byte as it is.
        part.bankLsb        = std::min (block.byte (start + Part::bankLsb), 127);
        // A raw byte of 200 stores 127 here, but because it is not 120 it does not mark a drum
        // part.
        part.bankMsb        = std::min (block.byte (start + Part::bankMsb), 127);
        part.drum           = block.byte (start + Part::bankMsb) == Part::drumBankMsb;
        part.program        = block.low7 (start + Part::program);
        part.level          = block.low7 (start + Part::level);
        part.pan            = block.low7 (start + Part::pan);
        part.reverb         = block.low7 (start + Part::reverb);
        part.chorus         = block.low7 (start + Part::chorus);
        // The stored flag means poly, so a zero byte means mono.
        part.mono           = ! block.flag (start + Part::poly);
        part.coarse         = block.centred (start + Part::coarse, 16, 112);
        part.cutoff         = block.centred (start + Part::cutoff, 0, 127);
        part.resonance      = block.centred (start + Part::resonance, 0, 127);
        // Capped at 24. No lower bound is needed because the byte is unsigned.
        part.bendRange      = std::min (block.byte (start + Part::bendRange), 24);
        part.vibratoRate    = block.centred (start + Part::vibratoRate, 0, 127);
        part.vibratoDepth   = block.centred (start + Part::vibratoDepth, 0, 127);
        part.vibratoDelay   = block.centred (start + Part::vibratoDelay, 0, 127);
        part.attack         = block.centred (start + Part::attack, 0, 127);
        part.decay          = block.centred (start + Part::decay, 0, 127);
        part.release        = block.centred (start + Part::release, 0, 127);
        part.eqOn           = block.flag (start + Part::eqOn);
        // EQ gains stay within 12 either side of centre: a stored -20 gives 44, which is raised to
        // 52.
        part.eqBass         = block.centred (start + Part::eqBass, 52, 76);
        part.eqMid          = block.centred (start + Part::eqMid, 52, 76);
        part.eqTreble       = block.centred (start + Part::eqTreble, 52, 76);
        part.modDepth       = block.low7 (start + Part::modDepth);
        part.fine           = block.centred (start + Part::fine, 14, 114);
        part.portamento     = block.flag (start + Part::portamento);
        part.portamentoTime = block.low7 (start + Part::portamentoTime);
    }

    /** The TTS-1 stores a key's absolute level and position; here they are
        relative to the drum set's own values, so they are measured against
        the set the part plays. */
    void readDrumNotes (const BlockFields& block, size_t start, PartState& part)
    {
        // Levels and pans are measured against the kit that the part's program selects. An unknown
        // program falls back to the first listed kit.
        const auto* kit = findGm2DrumKit (part.program);

        if (kit == nullptr)
            kit = &gm2DrumKits.front();

        // Only keys 21..108 have a triple and a record; drumNotes entries for other keys are not
        // written here.
        for (int k = 0; k < Part::numNotes; ++k)
        {
            const auto noteNumber = Part::firstNote + k;
            auto& note = part.drumNotes[static_cast<size_t> (noteNumber)];
            const auto triple = start + Part::noteTriples + Part::noteTripleSize * static_cast<size_t> (k);

            // Tuning is read for every key, even one whose record is unused.
            note.coarse = block.centred (triple, 16, 112);
            note.fine   = block.centred (triple + 1, 14, 114);

            const auto record = start + Part::noteRecords + Part::noteRecordSize * static_cast<size_t> (k);

            // A used byte of 0x20 or below leaves the key's level, pan, reverb and chorus
            // untouched.
            if (block.byte (record + Note::used) <= Note::usedAbove)
                continue;

            const auto& cell = kit->cellFor (noteNumber);

            // Makes the absolute level relative to the kit cell: a stored 100 against a cell level
            // of 110 gives 115.45, which rounds to 115. A cell level below 1 would make the
            // division meaningless, so 127 is used instead.
            note.level  = cell.level >= 1
                              ? std::clamp (roundHalfToEven (block.low7 (record + Note::level) * 127.0 / cell.level), 0, 127)
                              : 127;
            // Shifts the position by the cell's own pan around the centre 64. A stored 70 with a
            // cell pan of 64 stays 70. A stored 10 with a cell pan of 100 gives -26 and is raised
            // to 1.
            note.pan    = std::clamp (block.low7 (record + Note::pan) - cell.pan + 64, 1, 127);
            note.reverb = block.low7 (record + Note::reverb);
            note.chorus = block.low7 (record + Note::chorus);
        }
    }

    void readEffects (const BlockFields& block, Tts1Import& result)
    {
        auto& fx = result.effects;

        fx.reverbOn       = block.flag (Layout::reverbOn);
        fx.chorusOn       = block.flag (Layout::chorusOn);
        fx.reverbType     = block.limited7 (Layout::reverbType);
        fx.reverbTime     = block.limited7 (Layout::reverbTime);
        fx.chorusType     = block.limited7 (Layout::chorusType);
        fx.chorusFeedback = block.limited7 (Layout::chorusFeedback);
        fx.chorusRate     = block.limited7 (Layout::chorusRate);
        fx.chorusDepth    = block.limited7 (Layout::chorusDepth);
        fx.chorusToReverb = block.limited7 (Layout::chorusToReverb);

        // A known type is kept; an unknown one is named in a warning and replaced by the default.
        if (findGm2ReverbType (fx.reverbType) == nullptr)
        {
            result.warnings.add ("Unknown reverb type " + juce::String (fx.reverbType));
            fx.reverbType = defaultReverbType;
        }

        if (findGm2ChorusType (fx.chorusType) == nullptr)
        {
            result.warnings.add ("Unknown chorus type " + juce::String (fx.chorusType));
            fx.chorusType = defaultChorusType;
        }
    }

    void readSystem (const BlockFields& block, SystemSettings& system)
    {
        system.masterVolume = block.low7 (Layout::masterVolume);

        // A NaN or infinite value leaves masterTune as it was. Finite values are limited to an
        // octave either way before conversion.
        const auto cents = static_cast<double> (block.float32 (Layout::masterTune));

        if (std::isfinite (cents))
            system.masterTune = SoundEngine::centsToMasterTune (std::clamp (cents, -maxTuningCents, maxTuningCents));

        // A stored -30 becomes -24.
        system.keyShift = std::clamp (block.signedByte (Layout::keyShift), -24, 24);
    }
}

//==============================================================================
std::optional<Tts1Import> convertTts1 (const juce::MemoryBlock& block)
{
    // Only the length and the outer size field are tested here; the inner size field is not.
    if (block.getSize() != Layout::blockSize
         || ByteReader (block).uint32At (Layout::sizeField) != Layout::sizeFieldValue)
        return {};

    const BlockFields fields (block);
    Tts1Import result;

    for (int i = 0; i < Layout::numParts; ++i)
    {
        auto& part = result.parts[static_cast<size_t> (i)];
        const auto start = Layout::partOffset (i);

        readPartFields (fields, start, part);
        // Comes before readDrumNotes, which then writes over the keys it reads.
        part.resetDrumNotes();

        if (part.drum)
            readDrumNotes (fields, start, part);

        // Character has no counterpart, so any non-zero value is reported; part 3 holding 5 gives
        // "Part 3: Character +5".
        if (const auto character = fields.signedByte (start + Part::character); character != 0)
            result.warnings.add ("Part " + juce::String (i + 1) + ": Character " + signedText (character));
    }

    readEffects (fields, result);
    readSystem (fields, result.system);

    if (const auto polyphony = fields.byte (Layout::polyphony); polyphony != defaultPolyphony)
        result.warnings.add ("Polyphony limit " + juce::String (polyphony));

    // With the flag clear, every part stays on output 0 from the zero-initialised array.
    if (fields.flag (Layout::outputsUsed))
        for (int i = 0; i < Layout::numParts; ++i)
            result.outputs[static_cast<size_t> (i)] = std::min (fields.byte (Layout::outputs + static_cast<size_t> (i)), maxOutput);

    return result;
}
