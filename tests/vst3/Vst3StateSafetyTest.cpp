#include "TestEventList.h"
#include "TestMemoryStream.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

// Damaged states handed to the built bundle: refused, with the instance
// keeping its state and playing on, for the component and the controller.
using namespace Steinberg;

namespace
{
    using Bytes = std::vector<char>;

    constexpr size_t trailerLength = 15;        // "JUCEPrivateData"

    void put32 (Bytes& b, size_t at, uint32_t v)   { for (size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = (char) (v >> (8 * i)); }
    void put64 (Bytes& b, size_t at, uint64_t v)   { for (size_t i = 0; i < 8 && at + i < b.size(); ++i) b[at + i] = (char) (v >> (8 * i)); }

    uint64_t get64 (const Bytes& b, size_t at)
    {
        uint64_t v = 0;

        for (size_t i = 0; i < 8; ++i)
            v |= (uint64_t) (uint8_t) b[at + i] << (8 * i);

        return v;
    }

    /** Where the parts of a component state begin. */
    struct Layout
    {
        explicit Layout (const Bytes& b)
            : sizeField (b.size() - trailerLength - 8),
              privateData (sizeField - (size_t) get64 (b, sizeField)),
              zeroWord (privateData - 8) {}

        size_t sizeField, privateData, zeroWord;
    };

    TestMemoryStream asStream (const Bytes& b)
    {
        TestMemoryStream s;
        s.bytes = b;
        return s;
    }
}

//==============================================================================
class Vst3StateSafety : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (instance.startProcessing());

        // A state that differs from the defaults: part 3 on program 48.
        TestParameterChanges changes;
        changes.queue (Vst3Ids::programChangeParamBase + 2).point (0, 48.0 / 127.0);
        instance.process (instance.maxBlockSize, &changes);
        saved = instance.componentState();
        ASSERT_GT (saved.size(), 64u);

        // It is the form JUCE writes: the processor's block, then JUCE's private data.
        ASSERT_EQ (std::string (saved.end() - (long) trailerLength, saved.end()), "JUCEPrivateData");
    }

    /** Hands the bytes to component and controller as a host would and
        checks the answers agree; the component's answer. */
    tresult offer (const Bytes& bytes)
    {
        auto forComponent = asStream (bytes), forController = asStream (bytes), controllerState = asStream (bytes);
        const auto result = instance.component->setState (&forComponent);
        const auto controllerResult = instance.controller->setComponentState (&forController);

        // A state taken is taken by the controller too.
        if (result == kResultOk)
            EXPECT_EQ (controllerResult, kResultOk);
        else
            EXPECT_EQ (controllerResult, kResultFalse);

        // The controller keeps no state of its own: only an empty one is taken.
        if (! bytes.empty())
            EXPECT_EQ (instance.controller->setState (&controllerState), kResultFalse);

        return result;
    }

    /** A block with a note on channel 1 still sounds. */
    void expectPlaying()
    {
        TestEventList note;
        note.noteOn (0, 69, 0);
        instance.output.clear();
        EXPECT_EQ (instance.process (instance.maxBlockSize, nullptr, &note), kResultTrue);
        instance.processUntil (4 * instance.maxBlockSize);
        EXPECT_GT (*std::max_element (instance.output.begin(), instance.output.end()), 0.01f);
    }

    TestProductFolder product;
    Vst3Instance instance;
    Bytes saved;
};

TEST_F (Vst3StateSafety, DamagedLengthsAndStructureAreRefusedAndTheStateKept)
{
    struct Case { const char* what; std::function<void (Bytes&)> damage; };
    const Case cases[] =
    {
        { "private data size 0x10000000 (JUCE reads far outside the block)",
          [] (Bytes& b) { put32 (b, Layout (b).sizeField, 0x10000000); } },
        { "private data size one too large",
          [] (Bytes& b) { const Layout l (b); put64 (b, l.sizeField, get64 (b, l.sizeField) + 1); } },
        { "private data size one too small",
          [] (Bytes& b) { const Layout l (b); put64 (b, l.sizeField, get64 (b, l.sizeField) - 1); } },
        { "private data size 2^63",
          [] (Bytes& b) { put64 (b, Layout (b).sizeField, 1ull << 63); } },
        { "private data size leaves no room for the processor's block",
          [] (Bytes& b) { put64 (b, Layout (b).sizeField, b.size() - trailerLength - 16); } },
        { "word before the private data not zero",
          [] (Bytes& b) { b[Layout (b).zeroWord] = 1; } },
        { "processor text length past its block",
          [] (Bytes& b) { put32 (b, 4, (uint32_t) b.size()); } },
        { "processor text length 0xFFFFFFFF",
          [] (Bytes& b) { put32 (b, 4, 0xFFFFFFFFu); } },
        { "processor block's magic changed",
          [] (Bytes& b) { b[0] = 'X'; } },
        { "private tree: property count 0x7FFFFFFF",
          [] (Bytes& b) { const auto at = Layout (b).privateData + trailerLength + 1; b[at] = 4; put32 (b, at + 1, 0x7FFFFFFF); } },
        { "private tree: property count negative",
          [] (Bytes& b) { b[Layout (b).privateData + trailerLength + 1] = (char) 0x81; } },
        { "private tree: child count 0x10000000",
          [] (Bytes& b) { const Layout l (b); b[l.sizeField - 1] = 4; /* needs 4 more bytes: cut short */ } },
        { "private tree: value length past the data",
          [] (Bytes& b) { const auto at = Layout (b).privateData + trailerLength + 3 + 7; b[at] = 1; b[at + 1] = 100; } },
        { "private tree: type name not UTF-8",
          [] (Bytes& b) { b[Layout (b).privateData + 2] = (char) 0xC3; b[Layout (b).privateData + 3] = 0; } },
        { "private tree: type name empty",
          [] (Bytes& b) { b[Layout (b).privateData] = 0; } },
        { "only JUCE's trailer",
          [] (Bytes& b) { b.erase (b.begin(), b.end() - (long) trailerLength - 8); put64 (b, 0, 0); } },
        { "empty",
          [] (Bytes& b) { b.clear(); } },
    };

    const auto before = instance.componentState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto damaged = saved;
        c.damage (damaged);
        ASSERT_NE (damaged, saved);

        EXPECT_EQ (offer (damaged), kResultFalse);
        EXPECT_EQ (instance.componentState(), before);
    }

    expectPlaying();
}

TEST_F (Vst3StateSafety, SoundStatesAreTaken)
{
    // The processor's block alone, as a state without JUCE's private data.
    auto blockAlone = saved;
    blockAlone.resize (Layout (saved).zeroWord);
    EXPECT_EQ (offer (blockAlone), kResultOk);
    EXPECT_EQ (instance.synthState()->parts[2].program, 48);

    // Cut one byte short, the trailer no longer names JUCE's private data:
    // JUCE reads the whole as the processor's block, whose own length ends
    // the text, so the parts are read and only the private data is lost.
    auto cut = saved;
    cut.pop_back();
    EXPECT_EQ (offer (cut), kResultOk);
    EXPECT_EQ (instance.synthState()->parts[2].program, 48);

    // A state from a fresh instance puts part 3 back on program 0.
    Vst3Instance fresh;
    EXPECT_EQ (offer (fresh.componentState()), kResultOk);
    EXPECT_EQ (instance.synthState()->parts[2].program, 0);

    EXPECT_EQ (offer (saved), kResultOk);
    EXPECT_EQ (instance.synthState()->parts[2].program, 48);
}

TEST_F (Vst3StateSafety, FuzzedStreamsNeverCrashAndRefusedOnesKeepTheState)
{
    std::mt19937 random (0x0C2u);
    auto below = [&] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };

    const uint64_t lies[] = { 0, 1, 7, 0x7F, 0x80, 0xFFFF, 0x10000000, 0x7FFFFFFF, 0xFFFFFFFF, 1ull << 63, ~0ull,
                              saved.size(), saved.size() - 1, saved.size() + 1 };

    auto mutate = [&] (int kind)
    {
        auto b = saved;
        const Layout l (saved);

        switch (kind)
        {
            case 0:     // random bytes, some behind the processor block's magic
            {
                b.resize (below (4096));
                std::generate (b.begin(), b.end(), [&] { return (char) random(); });

                if (b.size() >= 4 && random() % 2 == 0)
                    std::memcpy (b.data(), "VC2!", 4);

                break;
            }
            case 1:     // cut short
                b.resize (below (b.size()));
                break;

            case 2:     // flipped bytes, anywhere or in JUCE's private data
                for (size_t n = 1 + below (8); n > 0; --n)
                {
                    const auto at = random() % 2 == 0 ? below (b.size()) : l.privateData + below (b.size() - l.privateData);
                    b[at] = (char) (b[at] ^ (1 + below (255)));
                }
                break;

            case 3:     // a lying length in one of the length fields, or anywhere
            {
                const size_t fields[] = { 4, l.sizeField, l.privateData + trailerLength + 1, l.sizeField - 1,
                                          l.zeroWord, below (b.size()) };
                const auto at = fields[below (std::size (fields))];
                const auto lie = lies[below (std::size (lies))];

                if (random() % 2 == 0)  put32 (b, at, (uint32_t) lie);
                else                    put64 (b, at, lie);
                break;
            }
            default:    // a stretch removed or repeated
            {
                const auto from = below (b.size()), length = 1 + below (64);
                const auto to = std::min (b.size(), from + length);

                if (random() % 2 == 0)
                    b.erase (b.begin() + (long) from, b.begin() + (long) to);
                else
                    b.insert (b.begin() + (long) from, saved.begin() + (long) from, saved.begin() + (long) to);
                break;
            }
        }

        return b;
    };

    auto current = instance.componentState();
    int refused = 0, taken = 0;

    for (int i = 0; i < 5000; ++i)
    {
        const auto kind = i % 5;
        const auto damaged = mutate (kind);
        SCOPED_TRACE ("stream " + std::to_string (i) + ", kind " + std::to_string (kind) + ", " + std::to_string (damaged.size()) + " bytes");

        if (offer (damaged) == kResultOk)
        {
            ++taken;
            current = instance.componentState();
        }
        else
        {
            ++refused;
            ASSERT_EQ (instance.componentState(), current);
        }

        if (i % 250 == 0)
            ASSERT_EQ (instance.process (instance.maxBlockSize), kResultTrue);
    }

    // Most damage is caught by the structure; a flipped byte inside a value
    // of the saved text may still read as a state.
    EXPECT_GT (refused, 3500);
    RecordProperty ("taken", taken);
    expectPlaying();
}
