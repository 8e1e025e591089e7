#pragma once

#include <cstddef>
#include <cstdint>

//==============================================================================
/** Where a TTS-1 keeps its settings inside its settings block, as offsets
    from the block's first byte (part fields from the part record's first
    byte, note fields from the note record's). Bytes not named here carry
    nothing that has a counterpart and are never read.
*/
namespace Tts1BlockLayout
{
    //  block head                                      offset      width / meaning
    inline constexpr size_t   blockSize             = 304844;
    inline constexpr size_t   sizeField             = 0;        // uint32, bytes that follow it
    inline constexpr uint32_t sizeFieldValue        = 304840;
    inline constexpr size_t   innerSizeField        = 44;       // uint32, bytes that follow it
    inline constexpr uint32_t innerSizeFieldValue   = 304796;
    inline constexpr size_t   masterVolume          = 48;       // low 7 bits
    inline constexpr size_t   polyphony             = 49;       // uint8
    inline constexpr size_t   masterTune            = 53;       // float32, cents
    inline constexpr size_t   keyShift              = 57;       // int8

    //  parts
    inline constexpr size_t   firstPart             = 8009;
    inline constexpr size_t   partSize              = 18549;
    inline constexpr int      numParts              = 16;

    //  block tail: effects and outputs
    inline constexpr size_t   reverbOn              = 304793;   // byte, non-zero = on
    inline constexpr size_t   chorusOn              = 304794;   // byte, non-zero = on
    inline constexpr size_t   reverbType            = 304795;   // uint32 (all seven)
    inline constexpr size_t   reverbTime            = 304799;
    inline constexpr size_t   chorusType            = 304803;
    inline constexpr size_t   chorusFeedback        = 304807;
    inline constexpr size_t   chorusRate            = 304811;
    inline constexpr size_t   chorusDepth           = 304815;
    inline constexpr size_t   chorusToReverb        = 304819;
    inline constexpr size_t   outputs               = 304823;   // uint8 per part
    inline constexpr size_t   outputsUsed           = 304839;   // byte, 0 = every part on output 0

    /** Offsets inside one part record. "int8 + 64" fields hold signed offsets
        from the centre value. */
    namespace Part
    {
        inline constexpr size_t bankLsb         = 1;        // uint8
        inline constexpr size_t bankMsb         = 2;        // uint8; 120 = drum part
        inline constexpr size_t program         = 3;        // low 7 bits
        inline constexpr size_t level           = 6;        // low 7 bits (also 7, 8, 9)
        inline constexpr size_t pan             = 7;
        inline constexpr size_t reverb          = 8;
        inline constexpr size_t chorus          = 9;
        inline constexpr size_t character       = 11;       // int8, no counterpart
        inline constexpr size_t poly            = 12;       // byte, 0 = mono
        inline constexpr size_t coarse          = 13;       // int8 + 64
        inline constexpr size_t cutoff          = 14;       // int8 + 64
        inline constexpr size_t resonance       = 15;       // int8 + 64
        inline constexpr size_t bendRange       = 16;       // uint8
        inline constexpr size_t vibratoRate     = 17;       // int8 + 64 (also 18, 19)
        inline constexpr size_t vibratoDepth    = 18;
        inline constexpr size_t vibratoDelay    = 19;
        inline constexpr size_t attack          = 22;       // int8 + 64 (also 23, 24)
        inline constexpr size_t decay           = 23;
        inline constexpr size_t release         = 24;
        inline constexpr size_t eqOn            = 27;       // byte, non-zero = on
        inline constexpr size_t eqBass          = 28;       // int8 + 64 (also 29, 32)
        inline constexpr size_t eqMid           = 29;
        inline constexpr size_t eqTreble        = 32;
        inline constexpr size_t modDepth        = 33;       // low 7 bits
        inline constexpr size_t fine            = 46;       // int8 + 64
        inline constexpr size_t noteTriples     = 47;       // 3 bytes per drum key: coarse, fine, unused
        inline constexpr size_t noteTripleSize  = 3;
        inline constexpr size_t melodicName     = 319;      // text
        inline constexpr size_t portamento      = 344;      // byte, non-zero = on
        inline constexpr size_t portamentoTime  = 348;      // low 7 bits
        inline constexpr size_t drumName        = 1267;     // text
        inline constexpr size_t nameLength      = 12;
        inline constexpr size_t noteRecords     = 1565;
        inline constexpr size_t noteRecordSize  = 193;

        inline constexpr int    drumBankMsb     = 120;
        inline constexpr int    firstNote       = 21;       // keys with a triple and a note record
        inline constexpr int    numNotes        = 88;
    }

    /** Offsets inside one note record of a drum key. */
    namespace Note
    {
        inline constexpr size_t  used           = 0;        // the record counts only above usedAbove
        inline constexpr uint8_t usedAbove      = 0x20;
        inline constexpr size_t  level          = 14;       // low 7 bits, absolute
        inline constexpr size_t  pan            = 18;       // low 7 bits, absolute
        inline constexpr size_t  chorus         = 23;       // low 7 bits
        inline constexpr size_t  reverb         = 24;       // low 7 bits
    }

    /** Start of part record i (0..15). */
    constexpr size_t partOffset (int part) noexcept
    {
        return firstPart + partSize * static_cast<size_t> (part);
    }

    static_assert (Part::noteTriples + Part::noteTripleSize * Part::numNotes <= Part::melodicName);
    static_assert (Part::noteRecords + Part::noteRecordSize * Part::numNotes == partSize);
    static_assert (partOffset (numParts) == reverbOn);
    static_assert (outputs + numParts == outputsUsed);
    static_assert (outputsUsed < blockSize && sizeFieldValue == blockSize - 4
                    && innerSizeFieldValue == blockSize - innerSizeField - 4);
}
