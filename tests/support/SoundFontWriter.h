#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace juce { class File; }

//==============================================================================
/** Writes small SoundFont 2 banks, and broken files that pretend to be banks,
    so that tests run against real files of a few tens of kilobytes instead of
    a 140 MB General MIDI bank.

    Every tone is made from one recorded sample: 100 points per period at
    44 000 Hz, so the sample itself sounds exactly 440 Hz and a zone's root key
    is "the key that sounds 440 Hz". Key k of a pitched zone therefore sounds
        440 * 2^((k - rootKey) / 12) Hz
    (frequencyAt()), whatever rate the synthesiser renders at.

    Each preset gets an instrument of its own with one zone per key range; the
    preset's single zone covers all keys and names that instrument. Samples are
    shared between zones of the same waveform.
*/
struct SoundFontWriter
{
    //==============================================================================
    /** What a zone plays. The four tones are looped for as long as the key is
        held; the noise burst (about 0.1 s) and the click (about 10 ms) are
        one-shot samples that end by themselves, as drums do. */
    enum class Waveform
    {
        sine,
        square,
        saw,
        triangle,
        noiseBurst,
        click
    };

    /** True for the looped, pitched waveforms. */
    static bool isTone (Waveform) noexcept;

    //==============================================================================
    /** One key range of a preset and the sound it plays. */
    struct Zone
    {
        int lowKey  = 0;                    // 0..127, inclusive
        int highKey = 127;                  // lowKey..127, inclusive
        Waveform waveform = Waveform::sine;
        int rootKey = 69;                   // the key that sounds 440 Hz
        float decaySeconds = 0.0f;          // > 0: the level falls to silence in this time
                                            //      even while the key is held (a pitched drum);
                                            // 0: a tone holds at full level
        float releaseSeconds = 0.0f;        // > 0: the time the level takes to fall to silence
                                            //      once the key is let go; 0: the format's
                                            //      shortest release, about 1 ms
        static constexpr int noAttack = -12000;
        int attackTimecents = noAttack;     // the volume envelope's attack, in timecents

        /** The exact pitch of a key in Hz (meaningful for the tones). */
        double frequencyAt (int key) const noexcept;

        bool covers (int key) const noexcept  { return lowKey <= key && key <= highKey; }
    };

    /** One preset: its place in the bank, its name and its zones. */
    struct Preset
    {
        int bank    = 0;                    // 0..16383 melodic, 128 for drum kits
        int program = 0;                    // 0..127
        std::string name;                   // up to 20 bytes, stored byte for byte (Latin-1),
                                            // spaces at either end included
        std::vector<Zone> zones;

        /** A melodic preset: one looped tone over every key. */
        static Preset tone (int bank, int program, std::string name, Waveform, int rootKey);

        /** The first zone that covers a key, or nullptr when the key is silent. */
        const Zone* zoneFor (int key) const noexcept;
    };

    /** The contents of one file. */
    struct Bank
    {
        std::string name = "Orvanta Test Bank";    // the file's INAM text
        std::vector<Preset> presets;               // written in this order

        /** The bank most tests use (about 28 kB; names are shown between
            quotes, \xE9 being the Latin-1 byte 0xE9):

            bank program  name                   waveform  root key  key 69 sounds
               0     0    "Test Sine"            sine      69        440.00 Hz
               0     4    "Test Square"          square    67        493.88 Hz
               0     5    "Test Saw"             saw       65        554.37 Hz
               0    16    "Test Triangle"        triangle  63        622.25 Hz
               0    48    "Test Strings"         sine      61        698.46 Hz
               0    80    "Test Lead"            square    59        783.99 Hz
               1     0    "Caf\xE9 Sine"         sine      71        392.00 Hz
               8     4    "Test Square Var"      square    73        349.23 Hz
             128     0    "  Test Kit  "         drums, see below
             128    25    "Test Kit Two"         drums, see below

            Every melodic preset is a looped tone over keys 0..127 that holds
            while the key is down; no two of them sound the same pitch for the
            same key, so a pitch measurement tells which preset is playing.

            Kit 0:  keys 35..47 noise burst (rootKey 60);
                    keys 48..59 sine tom, rootKey 57 (key 57 = 440 Hz), decays over 2 s;
                    keys 60..81 click (rootKey 69); every other key is silent.
            Kit 25: keys 35..81 square tom, rootKey 45 (key 45 = 440 Hz), decays over 2 s.
        */
        static Bank standard();

        /** The preset at bank/program, or nullptr. */
        const Preset* find (int bank, int program) const noexcept;

        /** A copy of this bank without the preset at bank/program. */
        Bank without (int bank, int program) const;
    };

    //==============================================================================
    /** The recording every sample shares. */
    static constexpr int sampleRate = 44000;
    static constexpr int pointsPerPeriod = 100;

    /** The complete file image of a bank. Throws std::invalid_argument for a
        description a SoundFont cannot hold (a key or program out of range, a
        name longer than 20 bytes, a preset without zones). */
    static std::vector<std::uint8_t> build (const Bank&);

    /** Writes build (bank) to a file, replacing it. False when the file
        cannot be written; an invalid description throws as build() does. */
    static bool write (const std::filesystem::path&, const Bank&);
    static bool write (const juce::File&, const Bank&);

    //==============================================================================
    /** Files that a loader must refuse. */
    enum class Damage
    {
        textFile,       // plain text (one line, more than 12 bytes)
        tooShort,       // 10 bytes, starting "RIFF": shorter than any RIFF header
        wrongForm,      // a complete RIFF file of form "WAVE", not "sfbk"
        truncated       // the standard bank cut in the middle of its sample data: the
                        // first 12 bytes are "RIFF", the full size, "sfbk", so it passes
                        // a header test, but FluidSynth refuses it
    };

    static bool writeDamaged (const std::filesystem::path&, Damage);
    static bool writeDamaged (const juce::File&, Damage);
};
