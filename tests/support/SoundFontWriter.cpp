/*
 * Builds SoundFont 2 bank images in memory and writes them to disk for tests, along with damaged
 * files. build() validates a Bank, synthesises one 16-bit mono recording per distinct waveform the
 * zones use, then emits a RIFF "sfbk" with INFO, sdta and pdta lists. Each chunk is opened by
 * beginChunk and closed by endChunk, which backfills its size. In the preset data, preset i maps
 * to instrument i, and that instrument carries one zone per Bank zone, with generators taken from
 * the zone's keys, root, envelope times and waveform.
 */
#include "SoundFontWriter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace
{
    using Bytes = std::vector<std::uint8_t>;
    using Waveform = SoundFontWriter::Waveform;

    //==============================================================================
    // Generator numbers of the SoundFont 2.01 format.
    enum Generator : std::uint16_t
    {
        attackVolEnvGen      = 34,
        decayVolEnvGen       = 36,
        sustainVolEnvGen     = 37,
        releaseVolEnvGen     = 38,
        instrumentGen        = 41,
        keyRangeGen          = 43,
        sampleIdGen          = 53,
        sampleModesGen       = 54,
        overridingRootKeyGen = 58
    };

    // The format asks for this many zero points after every sample, so that
    // interpolating readers never run into the next sample.
    constexpr int zeroPointsAfterSample = 46;

    // Peak level of every sample: about -6 dB of 16-bit full scale.
    constexpr double peak = 16000.0;

    //==============================================================================
    void appendU8 (Bytes& out, unsigned v)     { out.push_back (static_cast<std::uint8_t> (v)); }
    // Little-endian, as RIFF requires: 0x1234 is written as 0x34 then 0x12. appendU32 stacks two
    // of these, low half first.
    void appendU16 (Bytes& out, unsigned v)    { appendU8 (out, v & 0xff); appendU8 (out, (v >> 8) & 0xff); }
    void appendU32 (Bytes& out, std::uint32_t v) { appendU16 (out, v & 0xffff); appendU16 (out, v >> 16); }

    void appendId (Bytes& out, const char* id)
    {
        // Copies exactly four characters and no terminator, so every id must be four characters
        // long, padded with spaces as in "fmt ".
        out.insert (out.end(), id, id + 4);
    }

    /** A text field of fixed size, zero-filled; the text is cut to fit. */
    void appendFixedText (Bytes& out, const std::string& text, size_t size)
    {
        // A 20-byte field holding "EOP" gets those three bytes and 17 zeros; text of exactly size
        // bytes gets no terminating zero.
        for (size_t i = 0; i < size; ++i)
            appendU8 (out, i < text.size() ? static_cast<std::uint8_t> (text[i]) : 0u);
    }

    /** Opens a chunk; returns the position of its size field for endChunk(). */
    size_t beginChunk (Bytes& out, const char* id)
    {
        // The size is written as zero here and patched by endChunk once the contents are known.
        appendId (out, id);
        const auto sizePos = out.size();
        appendU32 (out, 0);
        return sizePos;
    }

    size_t beginList (Bytes& out, const char* listType)
    {
        const auto sizePos = beginChunk (out, "LIST");
        appendId (out, listType);
        return sizePos;
    }

    /** Fills in the size of the chunk opened at sizePos and pads it to an even length. */
    void endChunk (Bytes& out, size_t sizePos)
    {
        // Size counts the bytes after the four-byte size field, not the id, the field itself or
        // the pad byte: an ifil chunk with two 16-bit values gets size 4. Inner chunks must be
        // ended before their parent so the parent's size includes their padding.
        const auto size = static_cast<std::uint32_t> (out.size() - sizePos - 4);

        for (int i = 0; i < 4; ++i)
            out[sizePos + (size_t) i] = static_cast<std::uint8_t> (size >> (8 * i));

        if (size % 2 != 0)
            appendU8 (out, 0);
    }

    /** An INFO text: zero-terminated, and of even size including the padding. */
    void appendInfoText (Bytes& out, const char* id, const std::string& text)
    {
        const auto pos = beginChunk (out, id);
        // One or two zeros make the total even: "abc" is stored as 4 bytes, "ab" as 4 and an empty
        // text as 2, so endChunk never pads here.
        appendFixedText (out, text, text.size() + (text.size() % 2 == 0 ? 2 : 1));
        endChunk (out, pos);
    }

    //==============================================================================
    // Layout of each recorded sample, in points: tones hold 20 periods and loop
    // 8 whole periods in the middle, so the loop is seamless and keeps the
    // margins of 8 points the format asks for around it.
    int sampleLength (Waveform w)
    {
        // Non-tones last a fixed time rather than a number of periods: a tenth of a second for the
        // noise, a hundredth for the click.
        if (w == Waveform::noiseBurst)
            return SoundFontWriter::sampleRate / 10;

        if (w == Waveform::click)
            return SoundFontWriter::sampleRate / 100;

        return 20 * SoundFontWriter::pointsPerPeriod;
    }

    // Tones loop from period 10 to period 18. The others get loop points eight points in from each
    // end, but their zones are written with sample mode 0, which plays them once.
    int loopStart (Waveform w)  { return SoundFontWriter::isTone (w) ? 10 * SoundFontWriter::pointsPerPeriod : 8; }
    int loopEnd (Waveform w)    { return SoundFontWriter::isTone (w) ? 18 * SoundFontWriter::pointsPerPeriod : sampleLength (w) - 8; }

    // The key at which the recording sounds its own pitch: 440 Hz for the tones.
    int originalKey (Waveform w)  { return w == Waveform::noiseBurst ? 60 : 69; }

    const char* sampleName (Waveform w)
    {
        switch (w)
        {
            case Waveform::sine:       return "Sine 440";
            case Waveform::square:     return "Square 440";
            case Waveform::saw:        return "Saw 440";
            case Waveform::triangle:   return "Triangle 440";
            case Waveform::noiseBurst: return "Noise Burst";
            case Waveform::click:      return "Click";
        }

        return "";
    }

    double samplePoint (Waveform w, int n, std::uint32_t& noiseState)
    {
        const auto period = SoundFontWriter::pointsPerPeriod;
        // Tones depend only on n modulo the period, so every period repeats exactly.
        const auto phase = (double) (n % period) / period;   // 0..1

        switch (w)
        {
            case Waveform::sine:     return std::sin (2.0 * std::numbers::pi * phase);
            case Waveform::square:   return phase < 0.5 ? 1.0 : -1.0;
            case Waveform::saw:      return 2.0 * phase - 1.0;
            // The triangle starts at 0, reaches 1 at a quarter period and -1 at three quarters,
            // then returns to 0; phase 0.5 gives 2 - 2 = 0.
            case Waveform::triangle: return phase < 0.25 ? 4.0 * phase
                                          : phase < 0.75 ? 2.0 - 4.0 * phase
                                                         : 4.0 * phase - 4.0;
            case Waveform::noiseBurst:
            {
                // A fixed generator, so every file has the same bytes.
                noiseState = noiseState * 1664525u + 1013904223u;
                // The top 24 bits of the state are scaled to [-1, 1). The envelope then falls to
                // e^-5, under 1%, by the sample's end.
                const auto white = (double) (noiseState >> 8) / (double) (1u << 24) * 2.0 - 1.0;
                return white * std::exp (-5.0 * n / sampleLength (w));
            }
            case Waveform::click:
            {
                // Flips sign every 5 points, a square with a period of 10 points, under the same
                // decaying envelope as the noise.
                const auto burst = (n / 5) % 2 == 0 ? 1.0 : -1.0;   // 4400 Hz
                return burst * std::exp (-5.0 * n / sampleLength (w));
            }
        }

        return 0.0;
    }

    void appendSamplePoints (Bytes& out, Waveform w)
    {
        // Seeded once per recording, so the noise does not depend on what was written before it.
        std::uint32_t noiseState = 12345;

        for (int n = 0; n < sampleLength (w); ++n)
        {
            // At full scale a point becomes ±16000; -16000 passes through int16 and is written as
            // the 16-bit pattern 0xC180.
            const auto v = (int) std::lround (peak * samplePoint (w, n, noiseState));
            appendU16 (out, static_cast<std::uint16_t> (static_cast<std::int16_t> (v)));
        }

        for (int n = 0; n < zeroPointsAfterSample; ++n)
            appendU16 (out, 0);
    }

    //==============================================================================
    void check (bool condition, const std::string& message)
    {
        // Throws rather than returning, so build() and write() produce no bytes and no file for an
        // invalid bank.
        if (! condition)
            throw std::invalid_argument ("SoundFontWriter: " + message);
    }

    void validate (const SoundFontWriter::Bank& bank)
    {
        check (! bank.presets.empty(), "a bank needs at least one preset");

        for (const auto& p : bank.presets)
        {
            const auto where = "preset " + std::to_string (p.bank) + "/" + std::to_string (p.program) + ": ";
            // Bank numbers take 14 bits (0 to 16383), and names must fit the 20-byte phdr field.
            check (p.bank >= 0 && p.bank <= 16383, where + "bank out of range");
            check (p.program >= 0 && p.program <= 127, where + "program out of range");
            check (p.name.size() <= 20, where + "name longer than 20 bytes");
            check (! p.zones.empty(), where + "no zones");

            for (const auto& z : p.zones)
            {
                // lowKey equal to highKey is allowed and gives a one-key zone.
                check (z.lowKey >= 0 && z.lowKey <= z.highKey && z.highKey <= 127, where + "bad key range");
                check (z.rootKey >= 0 && z.rootKey <= 127, where + "root key out of range");
                check (z.decaySeconds >= 0.0f, where + "negative decay");
                check (z.releaseSeconds >= 0.0f, where + "negative release");
                // The limits are in timecents: -12000 is 2^-10 s, about 1 ms, and 8000 is
                // 2^(8000/1200), about 101.6 s.
                check (z.attackTimecents >= -12000 && z.attackTimecents <= 8000, where + "attack out of range");
            }
        }
    }

    //==============================================================================
    Bytes wrongFormImage()
    {
        Bytes out;
        // A well-formed RIFF whose form type is WAVE, holding 441 silent mono 16-bit points at
        // 44100 Hz (10 ms).
        const auto riff = beginChunk (out, "RIFF");
        appendId (out, "WAVE");

        const auto fmt = beginChunk (out, "fmt ");
        appendU16 (out, 1);         // PCM
        appendU16 (out, 1);         // mono
        appendU32 (out, 44100);
        appendU32 (out, 44100 * 2);
        appendU16 (out, 2);
        appendU16 (out, 16);
        endChunk (out, fmt);

        const auto data = beginChunk (out, "data");
        for (int n = 0; n < 441; ++n)
            appendU16 (out, 0);
        endChunk (out, data);

        endChunk (out, riff);
        return out;
    }

    Bytes truncatedImage()
    {
        auto image = SoundFontWriter::build (SoundFontWriter::Bank::standard());
        const char smpl[] = { 's', 'm', 'p', 'l' };
        // The first "smpl" bytes are the chunk id; eight bytes on, after the id and its
        // little-endian size, the sample data starts.
        const auto at = std::search (image.begin(), image.end(), std::begin (smpl), std::end (smpl));
        const auto dataStart = (size_t) (at - image.begin()) + 8;
        const auto dataSize = (size_t) at[4] | (size_t) at[5] << 8 | (size_t) at[6] << 16 | (size_t) at[7] << 24;

        // Keeps half the sample data and drops everything after it, including the whole pdta list,
        // so every enclosing size points past the end.
        image.resize (dataStart + dataSize / 2);
        return image;
    }

    Bytes damagedImage (SoundFontWriter::Damage damage)
    {
        using Damage = SoundFontWriter::Damage;

        switch (damage)
        {
            case Damage::textFile:
            {
                const std::string text = "This is a text file, not a sound bank.\n";
                return { text.begin(), text.end() };
            }
            // Ten bytes whose header claims 16 bytes of contents, of which only two exist.
            case Damage::tooShort:   return { 'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 's', 'f' };
            case Damage::wrongForm:  return wrongFormImage();
            case Damage::truncated:  return truncatedImage();
        }

        return {};
    }

    bool writeBytes (const std::filesystem::path& path, const Bytes& bytes)
    {
        // trunc replaces an existing file. A failed open makes the write and close fail too, so
        // the result is false.
        std::ofstream stream (path, std::ios::binary | std::ios::trunc);
        stream.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
        stream.close();
        return ! stream.fail();
    }

    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::path (file.getFullPathName().toStdString());
    }
}

//==============================================================================
bool SoundFontWriter::isTone (Waveform w) noexcept
{
    // Only the noise burst and the click are non-tones; they get their own lengths and are written
    // without looping.
    return w != Waveform::noiseBurst && w != Waveform::click;
}

double SoundFontWriter::Zone::frequencyAt (int key) const noexcept
{
    // The pitch a tone zone sounds at key, with rootKey sounding 440 Hz: root 69 and key 81 give
    // 880 Hz.
    return 440.0 * std::pow (2.0, (key - rootKey) / 12.0);
}

SoundFontWriter::Preset SoundFontWriter::Preset::tone (int bank, int program, std::string name,
                                                       Waveform waveform, int rootKey)
{
    Zone zone;
    zone.waveform = waveform;
    zone.rootKey = rootKey;
    return { bank, program, std::move (name), { zone } };
}

const SoundFontWriter::Zone* SoundFontWriter::Preset::zoneFor (int key) const noexcept
{
    // The first zone in listed order that covers key wins; nullptr when none does.
    for (const auto& z : zones)
        if (z.covers (key))
            return &z;

    return nullptr;
}

SoundFontWriter::Bank SoundFontWriter::Bank::standard()
{
    using W = Waveform;

    Bank bank;
    bank.presets =
    {
        //            bank prog  name                 waveform     root key
        Preset::tone (0,    0,   "Test Sine",         W::sine,     69),
        Preset::tone (0,    4,   "Test Square",       W::square,   67),
        Preset::tone (0,    5,   "Test Saw",          W::saw,      65),
        Preset::tone (0,   16,   "Test Triangle",     W::triangle, 63),
        Preset::tone (0,   48,   "Test Strings",      W::sine,     61),
        Preset::tone (0,   80,   "Test Lead",         W::square,   59),
        Preset::tone (1,    0,   "Caf\xE9 Sine",      W::sine,     71),
        Preset::tone (8,    4,   "Test Square Var",   W::square,   73),
    };

    // Bank 128 holds the kit presets, and the name keeps its spaces. A decay of 0 writes no decay
    // or sustain generator for the noise and click zones.
    bank.presets.push_back ({ 128, 0, "  Test Kit  ",
    {
        //  keys     waveform        root  decay (s)
        {  35, 47,   W::noiseBurst,  60,   0.0f },
        {  48, 59,   W::sine,        57,   2.0f },
        {  60, 81,   W::click,       69,   0.0f },
    } });

    bank.presets.push_back ({ 128, 25, "Test Kit Two",
    {
        {  35, 81,   W::square,      45,   2.0f },
    } });

    return bank;
}

const SoundFontWriter::Preset* SoundFontWriter::Bank::find (int bankNumber, int program) const noexcept
{
    // Returns the first match; nullptr when no preset has that bank and program.
    for (const auto& p : presets)
        if (p.bank == bankNumber && p.program == program)
            return &p;

    return nullptr;
}

SoundFontWriter::Bank SoundFontWriter::Bank::without (int bankNumber, int program) const
{
    auto copy = *this;
    // Removes every preset matching both numbers from the copy only; an absent preset leaves the
    // copy equal to the original.
    std::erase_if (copy.presets, [&] (const Preset& p) { return p.bank == bankNumber && p.program == program; });
    return copy;
}

//==============================================================================
std::vector<std::uint8_t> SoundFontWriter::build (const Bank& bank)
{
    validate (bank);

    // Only the waveforms some zone plays are recorded, each once.
    std::vector<Waveform> recorded;

    for (const auto& p : bank.presets)
        for (const auto& z : p.zones)
            if (std::find (recorded.begin(), recorded.end(), z.waveform) == recorded.end())
                recorded.push_back (z.waveform);

    // Sorting by enum value makes the sample indices depend only on which waveforms are used, not
    // on the preset order.
    std::sort (recorded.begin(), recorded.end());

    const auto sampleIndex = [&] (Waveform w)
    {
        // The waveform's position in the sorted list, which is also its shdr record index.
        return (unsigned) (std::find (recorded.begin(), recorded.end(), w) - recorded.begin());
    };

    Bytes out;
    const auto riff = beginChunk (out, "RIFF");
    appendId (out, "sfbk");

    //==============================================================================
    {
        const auto info = beginList (out, "INFO");

        const auto ifil = beginChunk (out, "ifil");
        // Format version 2.1, major then minor.
        appendU16 (out, 2);
        appendU16 (out, 1);
        endChunk (out, ifil);

        appendInfoText (out, "isng", "EMU8000");
        appendInfoText (out, "INAM", bank.name);
        appendInfoText (out, "ISFT", "Orvanta SoundFontWriter");
        endChunk (out, info);
    }

    //==============================================================================
    std::vector<std::uint32_t> sampleStarts;

    {
        const auto sdta = beginList (out, "sdta");
        const auto smpl = beginChunk (out, "smpl");
        // Offsets are counted in 16-bit points, not bytes, as shdr expects.
        std::uint32_t point = 0;

        for (auto w : recorded)
        {
            sampleStarts.push_back (point);
            appendSamplePoints (out, w);
            // The next recording starts after both this one's points and its trailing zeros.
            point += (std::uint32_t) (sampleLength (w) + zeroPointsAfterSample);
        }

        endChunk (out, smpl);
        endChunk (out, sdta);
    }

    //==============================================================================
    // Each preset has one zone naming instrument i (the preset's own), and
    // instrument i has one zone per key range of the preset. Neither has a
    // global zone or modulators.
    const auto pdta = beginList (out, "pdta");
    const auto presetCount = (unsigned) bank.presets.size();

    {
        const auto phdr = beginChunk (out, "phdr");

        // One extra pass writes the terminal EOP record, whose bag index presetCount marks the end
        // of the last preset's bags.
        for (unsigned i = 0; i <= presetCount; ++i)
        {
            const auto last = i == presetCount;
            appendFixedText (out, last ? "EOP" : bank.presets[i].name, 20);
            appendU16 (out, last ? 0u : (unsigned) bank.presets[i].program);
            appendU16 (out, last ? 0u : (unsigned) bank.presets[i].bank);
            // Preset i owns bag i, since each preset has exactly one zone.
            appendU16 (out, i);     // first bag
            appendU32 (out, 0);     // library, genre, morphology: reserved
            appendU32 (out, 0);
            appendU32 (out, 0);
        }

        endChunk (out, phdr);

        const auto pbag = beginChunk (out, "pbag");
        // Bag i starts at generator i (one generator each) and at modulator 0 (none); the terminal
        // bag follows.
        for (unsigned i = 0; i <= presetCount; ++i)
        {
            appendU16 (out, i);     // one generator per zone
            appendU16 (out, 0);
        }
        endChunk (out, pbag);

        const auto pmod = beginChunk (out, "pmod");
        // Ten zeros form the single terminal modulator record.
        for (int i = 0; i < 10; ++i)
            appendU8 (out, 0);
        endChunk (out, pmod);

        const auto pgen = beginChunk (out, "pgen");
        for (unsigned i = 0; i < presetCount; ++i)
        {
            appendU16 (out, instrumentGen);
            // Each preset's only generator selects instrument i, so the preset and instrument
            // indices match.
            appendU16 (out, i);
        }
        appendU32 (out, 0);
        endChunk (out, pgen);
    }

    {
        const auto inst = beginChunk (out, "inst");
        unsigned bagIndex = 0;

        // The bag index runs over all earlier presets' zones. With the standard bank, eight
        // one-zone presets and then the three-zone kit put "Instrument 9" at bag 11 and EOI at bag
        // 12.
        for (unsigned i = 0; i <= presetCount; ++i)
        {
            appendFixedText (out, i == presetCount ? "EOI" : "Instrument " + std::to_string (i), 20);
            appendU16 (out, bagIndex);

            if (i < presetCount)
                bagIndex += (unsigned) bank.presets[i].zones.size();
        }

        endChunk (out, inst);

        // Generators go in the order the format requires: key range first,
        // the sample last.
        Bytes generators;
        // The record index of each zone's first generator, plus one entry past the last; these
        // become the ibag records.
        std::vector<unsigned> firstGenerator;

        const auto addGenerator = [&generators] (Generator g, unsigned amount)
        {
            appendU16 (generators, g);
            appendU16 (generators, amount & 0xffff);
        };

        for (const auto& p : bank.presets)
        {
            for (const auto& z : p.zones)
            {
                // Each generator record is 4 bytes, so size/4 is the index of the next one.
                firstGenerator.push_back ((unsigned) generators.size() / 4);
                // Low key in the low byte, high key in the high byte: keys 35 to 47 become 0x2F23.
                addGenerator (keyRangeGen, (unsigned) z.lowKey | (unsigned) z.highKey << 8);
                addGenerator (overridingRootKeyGen, (unsigned) z.rootKey);
                // 1 loops continuously between the loop points; 0 plays the recording once.
                addGenerator (sampleModesGen, isTone (z.waveform) ? 1u : 0u);

                if (z.attackTimecents != Zone::noAttack)
                    addGenerator (attackVolEnvGen, (unsigned) (std::int16_t) z.attackTimecents);

                if (z.decaySeconds > 0.0f)
                {
                    // Seconds become timecents as 1200 × log2(s): 2 s gives 1200 and 0.5 s gives
                    // -1200.
                    const auto timecents = (int) std::lround (1200.0 * std::log2 ((double) z.decaySeconds));
                    addGenerator (decayVolEnvGen, (unsigned) (std::int16_t) timecents);
                    addGenerator (sustainVolEnvGen, 1440);  // 144 dB: silence
                }

                if (z.releaseSeconds > 0.0f)
                {
                    const auto timecents = (int) std::lround (1200.0 * std::log2 ((double) z.releaseSeconds));
                    addGenerator (releaseVolEnvGen, (unsigned) (std::int16_t) timecents);
                }

                // The sample id must be the zone's last generator; it is the waveform's place in
                // the sorted recording list.
                addGenerator (sampleIdGen, sampleIndex (z.waveform));
            }
        }

        // The terminal ibag entry points past the last zone's generators, at the terminal
        // generator added next.
        firstGenerator.push_back ((unsigned) generators.size() / 4);
        appendU32 (generators, 0);

        const auto ibag = beginChunk (out, "ibag");
        for (auto g : firstGenerator)
        {
            appendU16 (out, g);
            appendU16 (out, 0);
        }
        endChunk (out, ibag);

        const auto imod = beginChunk (out, "imod");
        for (int i = 0; i < 10; ++i)
            appendU8 (out, 0);
        endChunk (out, imod);

        const auto igen = beginChunk (out, "igen");
        out.insert (out.end(), generators.begin(), generators.end());
        endChunk (out, igen);
    }

    {
        const auto shdr = beginChunk (out, "shdr");

        // One more pass than there are recordings writes the EOS record, 46 zero bytes, the same
        // size as a sample header.
        for (size_t i = 0; i <= recorded.size(); ++i)
        {
            if (i == recorded.size())
            {
                appendFixedText (out, "EOS", 46);
                break;
            }

            const auto w = recorded[i];
            const auto start = sampleStarts[i];
            appendFixedText (out, sampleName (w), 20);
            appendU32 (out, start);
            // End is the first point after the recording, before its trailing zeros; the loop
            // points are absolute too, offset by start.
            appendU32 (out, start + (std::uint32_t) sampleLength (w));
            appendU32 (out, start + (std::uint32_t) loopStart (w));
            appendU32 (out, start + (std::uint32_t) loopEnd (w));
            appendU32 (out, (std::uint32_t) sampleRate);
            // Each zone overrides this key with its own root key.
            appendU8 (out, (unsigned) originalKey (w));
            appendU8 (out, 0);      // pitch correction
            appendU16 (out, 0);     // sample link
            appendU16 (out, 1);     // mono sample
        }

        endChunk (out, shdr);
    }

    endChunk (out, pdta);
    endChunk (out, riff);
    return out;
}

bool SoundFontWriter::write (const std::filesystem::path& path, const Bank& bank)
{
    // build() throws for an invalid bank, so nothing is written then; false only reports a failed
    // write.
    return writeBytes (path, build (bank));
}

bool SoundFontWriter::write (const juce::File& file, const Bank& bank)
{
    return write (toPath (file), bank);
}

bool SoundFontWriter::writeDamaged (const std::filesystem::path& path, Damage damage)
{
    return writeBytes (path, damagedImage (damage));
}

bool SoundFontWriter::writeDamaged (const juce::File& file, Damage damage)
{
    return writeDamaged (toPath (file), damage);
}
