/*
 * Publishes the engine's per-part settings to other threads as a sequence lock: the writer packs
 * each part's 7-bit values and flags into 64-bit atomic words, and readers copy those words and
 * unpack them. publishParts brackets its stores with an odd, then the next even, partsSequence
 * value. readWhole repeats a reader's copy until it starts and ends on the same even value, so a
 * finished copy comes from one publication. getPartState copies one part; readPublishedParts
 * copies every part plus the RPN selections, pending bank numbers and stamp. Each unpack function
 * must mirror the bit offsets of its packer.
 */
#include "SoundEngine.h"

#include <thread>

// The parts as other threads see them: one copy, published whole.

namespace
{
    // Only the low 7 bits of a value are kept, so 130 packs as 2; a flag takes a single bit.
    constexpr uint64_t pack7 (int value, int shift) noexcept      { return (uint64_t) (value & 0x7f) << shift; }
    constexpr uint64_t packFlag (bool value, int shift) noexcept  { return (uint64_t) (value ? 1 : 0) << shift; }
    constexpr int unpack7 (uint64_t word, int shift) noexcept     { return (int) ((word >> shift) & 0x7f); }
    constexpr bool unpackFlag (uint64_t word, int shift) noexcept { return ((word >> shift) & 1) != 0; }
    uint64_t partWordOf (const PartState& p, int word) noexcept
    {
        switch (word)
        {
            case 0:
                // Word 0 holds seven 7-bit fields at bits 0 to 48 and the drum flag at bit 49;
                // unpackPart reads the same offsets.
                return pack7 (p.bankMsb, 0) | pack7 (p.bankLsb, 7) | pack7 (p.program, 14)
                     | pack7 (p.level, 21) | pack7 (p.pan, 28) | pack7 (p.reverb, 35)
                     | pack7 (p.chorus, 42) | packFlag (p.drum, 49);

            case 1:
            {
                uint64_t controllers = 0;

                // Controller i takes bits 7*i to 7*i+6, so all of them fit in the word only while
                // numSoundControllers is at most 9.
                for (int i = 0; i < PartState::numSoundControllers; ++i)
                    controllers |= pack7 (p.soundControllers()[i], 7 * i);

                return controllers;
            }

            case 2:
                // unpackPart reads this word as the EQ switch at bit 0 and the bass, mid and
                // treble 7-bit fields from bits 1, 8 and 15.
                return PartEq::keyOf (p);

            // Word 3, and any index above 2, holds tuning, bend range, modulation depth and
            // portamento time, with the mono and portamento flags at bits 35 and 36.
            default:
                return pack7 (p.coarse, 0) | pack7 (p.fine, 7) | pack7 (p.bendRange, 14)
                     | pack7 (p.modDepth, 21) | pack7 (p.portamentoTime, 28)
                     | packFlag (p.mono, 35) | packFlag (p.portamento, 36);
        }
    }

    // One drum key's six settings fill bits 0 to 41; unpackDrumNote mirrors these offsets.
    uint64_t keyWordOf (const DrumNote& note) noexcept
    {
        return pack7 (note.level, 0) | pack7 (note.pan, 7) | pack7 (note.coarse, 14)
             | pack7 (note.fine, 21) | pack7 (note.reverb, 28) | pack7 (note.chorus, 35);
    }

    void unpackPart (PartState& p, const std::array<uint64_t, 4>& words) noexcept
    {
        p.bankMsb = unpack7 (words[0], 0);
        p.bankLsb = unpack7 (words[0], 7);
        p.program = unpack7 (words[0], 14);
        p.level   = unpack7 (words[0], 21);
        p.pan     = unpack7 (words[0], 28);
        p.reverb  = unpack7 (words[0], 35);
        p.chorus  = unpack7 (words[0], 42);
        p.drum    = unpackFlag (words[0], 49);

        for (int i = 0; i < PartState::numSoundControllers; ++i)
            p.soundControllers()[i] = unpack7 (words[1], 7 * i);

        p.eqOn     = unpackFlag (words[2], 0);
        p.eqBass   = unpack7 (words[2], 1);
        p.eqMid    = unpack7 (words[2], 8);
        p.eqTreble = unpack7 (words[2], 15);

        p.coarse         = unpack7 (words[3], 0);
        p.fine           = unpack7 (words[3], 7);
        p.bendRange      = unpack7 (words[3], 14);
        p.modDepth       = unpack7 (words[3], 21);
        p.portamentoTime = unpack7 (words[3], 28);
        p.mono           = unpackFlag (words[3], 35);
        p.portamento     = unpackFlag (words[3], 36);
    }

    void unpackDrumNote (DrumNote& note, uint64_t word) noexcept
    {
        note.level  = unpack7 (word, 0);
        note.pan    = unpack7 (word, 7);
        note.coarse = unpack7 (word, 14);
        note.fine   = unpack7 (word, 21);
        note.reverb = unpack7 (word, 28);
        note.chorus = unpack7 (word, 35);
    }

    // The pending bank numbers share a word with the RPN/NRPN selection, so a reader gets both
    // from the same publication.
    uint64_t selectionWordOf (const RpnState& rpn, int bankMsb, int bankLsb) noexcept
    {
        return pack7 (rpn.parameterMsb, 0) | pack7 (rpn.parameterLsb, 7) | packFlag (rpn.nrpn, 14)
             | pack7 (rpn.dataMsb, 15) | pack7 (bankMsb, 22) | pack7 (bankLsb, 29);
    }

    /** Reads a published copy whole: between two equal even values of the
        sequence, which the single writer makes odd while it writes. */
    template <typename Read>
    uint64_t readWhole (const std::atomic<uint64_t>& sequence, Read read) noexcept
    {
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);

            // An odd value means the writer is mid-publication, so the copy is skipped and retried
            // after a yield.
            if ((before & 1) == 0)
            {
                read();
                // The fence keeps the copy's loads ahead of the second sequence load. If the
                // writer has started since the first load, the values differ: read 4, the writer
                // moves to 5 or 6, and the copy is discarded and retried.
                std::atomic_thread_fence (std::memory_order_acquire);

                // The even value returned is what readPublishedParts keeps as copy.sequence.
                if (sequence.load (std::memory_order_relaxed) == before)
                    return before;
            }

            std::this_thread::yield();
        }
    }
}

void SoundEngine::publishParts() noexcept
{
    // Only the holder of audioLock writes: it never waits, a reader retries.
    const auto sequence = partsSequence.load (std::memory_order_relaxed);
    // The odd value announces the write. The release fence after it keeps that store ahead of the
    // word stores, so a reader that sees any new word also sees the sequence change.
    partsSequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    for (int part = 0; part < numParts; ++part)
    {
        // Parts not flagged in partsChanged keep their last words. With one bit per part, this
        // holds for at most 32 parts.
        if ((partsChanged & (1u << part)) == 0)
            continue;

        const auto& p = parts[(size_t) part];

        for (int w = 0; w < 4; ++w)
            partWords[(size_t) w][(size_t) part].store (partWordOf (p, w), std::memory_order_relaxed);

        for (size_t k = 0; k < numKeys; ++k)
            keyWords[(size_t) part][k].store (keyWordOf (p.drumNotes[k]), std::memory_order_relaxed);
    }

    // Selections are rewritten on every publication, whether or not their part changed.
    for (size_t part = 0; part < numParts; ++part)
        selectionWords[part].store (selectionWordOf (rpnStates[part], pendingBankMsb[part], pendingBankLsb[part]),
                                    std::memory_order_relaxed);

    publishedStamp.store (partsStamp, std::memory_order_relaxed);
    // The release store of the next even value makes all the word stores visible to a reader whose
    // acquire load sees it. partsChanged is cleared only afterwards.
    partsSequence.store (sequence + 2, std::memory_order_release);
    partsChanged = 0;
}

PartState SoundEngine::getPartState (int part) const noexcept
{
    // Out-of-range parts are clamped: -3 reads part 0, and numParts + 5 reads the last part.
    const auto index = (size_t) juce::jlimit (0, numParts - 1, part);
    std::array<uint64_t, 4> words;
    std::array<uint64_t, numKeys> keys;

    // Only this part's four words and drum keys are copied; the selection words are not read here.
    readWhole (partsSequence, [&]
    {
        for (size_t w = 0; w < words.size(); ++w)
            words[w] = partWords[w][index].load (std::memory_order_relaxed);

        for (size_t k = 0; k < numKeys; ++k)
            keys[k] = keyWords[index][k].load (std::memory_order_relaxed);
    });

    // Unpacking works on the local copies outside readWhole, so a retry repeats only the atomic
    // loads.
    PartState p;
    unpackPart (p, words);

    for (size_t k = 0; k < numKeys; ++k)
        unpackDrumNote (p.drumNotes[k], keys[k]);

    return p;
}

void SoundEngine::readPublishedParts (PublishedParts& copy) const noexcept
{
    std::array<std::array<uint64_t, 4>, numParts> words;
    std::array<std::array<uint64_t, numKeys>, numParts> keys;
    std::array<uint64_t, numParts> selections;
    uint64_t stamp = 0;

    // Every part, selection and the stamp are loaded in one pass, so they all come from the same
    // publication.
    copy.sequence = readWhole (partsSequence, [&]
    {
        for (size_t part = 0; part < numParts; ++part)
        {
            for (size_t w = 0; w < 4; ++w)
                words[part][w] = partWords[w][part].load (std::memory_order_relaxed);

            for (size_t k = 0; k < numKeys; ++k)
                keys[part][k] = keyWords[part][k].load (std::memory_order_relaxed);

            selections[part] = selectionWords[part].load (std::memory_order_relaxed);
        }

        stamp = publishedStamp.load (std::memory_order_relaxed);
    });

    for (size_t part = 0; part < numParts; ++part)
    {
        auto& p = copy.parts[part];
        unpackPart (p, words[part]);

        for (size_t k = 0; k < numKeys; ++k)
            unpackDrumNote (p.drumNotes[k], keys[part][k]);

        const auto word = selections[part];
        auto& rpn = copy.selections[part];
        rpn.parameterMsb = unpack7 (word, 0);
        rpn.parameterLsb = unpack7 (word, 7);
        rpn.nrpn         = unpackFlag (word, 14);
        rpn.dataMsb      = unpack7 (word, 15);
        copy.bankMsb[part] = unpack7 (word, 22);
        copy.bankLsb[part] = unpack7 (word, 29);
    }

    // The stamp is the partsStamp value stored by the publication this copy came from.
    copy.stamp = stamp;
}
