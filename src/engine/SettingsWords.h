#pragma once

#include "state/EffectSettings.h"
#include "state/SystemSettings.h"

#include <cstdint>

//==============================================================================
/** The packed forms of the effect and system settings.

    The two words are the only road by which effect and system settings reach
    the audio thread: writers store whole words, readers unpack whole words,
    so a reader never sees half of an edit.

    effectsWord: bits 0-6 reverb type, 7-13 reverb time, 14-20 chorus type,
    21-27 chorus rate, 28-34 depth, 35-41 feedback, 42-48 send to reverb,
    49 reverb on, 50 chorus on.
    systemWord: bits 0-6 master volume, 7-19 master tune (13 bits),
    20-26 key shift + 64.
*/
namespace SettingsWords
{
    constexpr uint64_t field7 (uint64_t word, int shift) noexcept    { return (word >> shift) & 0x7f; }

    constexpr uint64_t packEffects (const EffectSettings& e) noexcept
    {
        return  ((uint64_t) (e.reverbType     & 0x7f))
             | (((uint64_t) (e.reverbTime     & 0x7f)) << 7)
             | (((uint64_t) (e.chorusType     & 0x7f)) << 14)
             | (((uint64_t) (e.chorusRate     & 0x7f)) << 21)
             | (((uint64_t) (e.chorusDepth    & 0x7f)) << 28)
             | (((uint64_t) (e.chorusFeedback & 0x7f)) << 35)
             | (((uint64_t) (e.chorusToReverb & 0x7f)) << 42)
             | (((uint64_t) (e.reverbOn ? 1 : 0)) << 49)
             | (((uint64_t) (e.chorusOn ? 1 : 0)) << 50);
    }

    constexpr EffectSettings unpackEffects (uint64_t word) noexcept
    {
        EffectSettings e;
        e.reverbType     = (int) field7 (word, 0);
        e.reverbTime     = (int) field7 (word, 7);
        e.chorusType     = (int) field7 (word, 14);
        e.chorusRate     = (int) field7 (word, 21);
        e.chorusDepth    = (int) field7 (word, 28);
        e.chorusFeedback = (int) field7 (word, 35);
        e.chorusToReverb = (int) field7 (word, 42);
        e.reverbOn       = ((word >> 49) & 1) != 0;
        e.chorusOn       = ((word >> 50) & 1) != 0;
        return e;
    }

    constexpr uint64_t packSystem (const SystemSettings& s) noexcept
    {
        return  ((uint64_t) (s.masterVolume & 0x7f))
             | (((uint64_t) (s.masterTune & 0x1fff)) << 7)
             | (((uint64_t) ((s.keyShift + 64) & 0x7f)) << 20);
    }

    constexpr SystemSettings unpackSystem (uint64_t word) noexcept
    {
        SystemSettings s;
        s.masterVolume = (int) field7 (word, 0);
        s.masterTune   = (int) ((word >> 7) & 0x1fff);
        s.keyShift     = (int) field7 (word, 20) - 64;
        return s;
    }

    constexpr uint64_t defaultEffects = 0x600413060A004;
    constexpr uint64_t defaultSystem  = 0x408987F;

    static_assert (packEffects (EffectSettings{}) == defaultEffects);
    static_assert (packSystem (SystemSettings{}) == defaultSystem);
}
