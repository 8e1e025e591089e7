/*
 * Checks the processor's saved state block: its framing around one line of XML, and that a restore
 * shows at once in getSynthState and reaches the engine with the next block. It also covers how a
 * missing or repeated sound bank path is handled, and that malformed blocks leave the state as it
 * was. Helpers build an edited SynthState and wrap XML text in a block by hand, so tests can feed
 * both good and damaged blocks to setStateInformation.
 */
#include "state/SavedStateTree.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    // Sets parts, mute, solo, outputs, effects, system settings, scale, bank path and colour, so a
    // restore that loses any of them shows up in a comparison.
    SynthState editedState (const juce::String& soundFont = {})
    {
        SynthState state;
        state.parts = makeGm2DefaultParts();
        state.parts[2].level = 33;
        state.parts[2].program = 48;
        state.parts[9].drumNotes[38].pan = 12;
        state.mute[4] = true;
        state.solo[6] = true;
        state.output[1] = 2;
        state.effects.reverbType = 8;
        state.system.keyShift = 3;
        state.uiScale = 1.25;
        state.soundFont = soundFont;
        state.displayColour = 3;
        return state;
    }

    // Builds the block by hand from a four-byte magic number, the text's UTF-8 byte count, the
    // text and a trailing zero, so tests can damage any piece of it.
    juce::MemoryBlock blockOf (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
        out.writeByte (0);
        return block;
    }

    juce::MemoryBlock blockOf (const SynthState& state)
    {
        // Converts the state to its tree and writes it as single-line XML before wrapping it.
        return blockOf (synthStateToTree (state).toXmlString (juce::XmlElement::TextFormat().singleLine()));
    }

    void restore (ORV1Processor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}

TEST (SavedState, TheBlockIsTheFrameworksWrapperAroundOneLineOfXml)
{
    ProcessorHarness h;
    juce::MemoryBlock block;
    h.processor.getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length field counts only the text. The block is 4 magic bytes, 4 length bytes, the text
    // and one zero byte, so length = size - 9.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts after the 8 header bytes and stops before the trailing zero.
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORV1 version=\"1\""));
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (SavedState, ARestoreIsVisibleAtOnceAndPlayedByTheNextBlock)
{
    ProcessorHarness h;
    const auto state = editedState();
    restore (h.processor, blockOf (state));

    auto snapshot = h.processor.getSynthState();
    // Before any block, the snapshot already equals the restored state while the engine still
    // holds the default level 100 for part 3.
    EXPECT_EQ (snapshot, state) << "before any block, from the pending parts";
    EXPECT_EQ (h.engine().getPartState (2).level, 100);

    h.process();
    EXPECT_EQ (h.engine().getPartState (2), state.parts[2]);
    EXPECT_EQ (h.engine().getPartState (9).drumNotes[38].pan, 12);
    EXPECT_EQ (h.processor.getSynthState(), state);

    // And a second instance restored from the first one's block is the same.
    juce::MemoryBlock saved;
    // A second harness restored from this block must reach the same state after one block.
    h.processor.getStateInformation (saved);
    ProcessorHarness other;
    restore (other.processor, saved);
    other.process();
    EXPECT_EQ (other.processor.getSynthState(), state);
}

TEST (SavedState, AMissingBankPlaysTheDefaultAndIsStillSaved)
{
    ProcessorHarness h;
    const auto missing = h.product.folder().getChildFile ("gone.sf2").getFullPathName();
    // The path names a file that does not exist in the product folder.
    restore (h.processor, blockOf (editedState (missing)));

    // The engine falls back to the test folder's default bank and names the missing file in its
    // status text.
    EXPECT_EQ (h.engine().presetName (0, 0), "Test Sine");
    EXPECT_TRUE (h.engine().getStatusText().contains ("gone.sf2 not found, "));

    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);
    // An unprepared harness still reports the saved path, so the missing path is kept rather than
    // replaced by the fallback bank.
    ProcessorHarness other (false);
    restore (other.processor, saved);
    EXPECT_EQ (other.processor.getSynthState().soundFont, missing);
}

TEST (SavedState, TheSameBankPathIsNotLoadedAgain)
{
    ProcessorHarness h;
    const auto bank = h.product.writeBank ("Other.sf2").getFullPathName();
    restore (h.processor, blockOf (editedState (bank)));
    // The test requires soundFontId to stay unchanged when the same path is restored a second
    // time.
    const auto loaded = h.engine().soundFontId;

    restore (h.processor, blockOf (editedState (bank)));
    EXPECT_EQ (h.engine().soundFontId, loaded);
}

TEST (SavedState, UnusableBlocksChangeNothing)
{
    const auto good = blockOf (editedState());

    // Each helper copies the good block: withMagic overwrites its first 32-bit word, withLength
    // its second, and truncated keeps only the first `size` bytes.
    auto withMagic = [&] (juce::uint32 magic) { auto b = good; static_cast<juce::uint32*> (b.getData())[0] = magic; return b; };
    auto withLength = [&] (juce::int32 length) { auto b = good; static_cast<juce::int32*> (b.getData())[1] = length; return b; };
    auto truncated = [&] (size_t size) { juce::MemoryBlock b (good.getData(), size); return b; };

    struct Case { const char* name; juce::MemoryBlock block; };
    // The last case cuts the block at 8 + 18 bytes: the header, the 17 characters up to the
    // opening quote, and only the first of é's two UTF-8 bytes.
    const Case cases[] = {
        { "empty",                 {} },
        { "eight bytes",           truncated (8) },
        { "wrong magic",           withMagic (0x21324357) },
        { "zero length",           withLength (0) },
        { "negative length",       withLength (-5) },
        { "not XML",               blockOf ("this is not XML") },
        { "another root",          blockOf ("<PERFORMANCE version=\"1\"/>") },
        { "newer version",         blockOf ("<ORV1 version=\"2\"/>") },
        { "invalid UTF-8",         blockOf (juce::String ("<ORV1 version=\"1\" soundFont=\"") + "\xff\xfe" + "\"/>") },
        { "cut inside a sequence", [&] { auto b = blockOf (juce::String::fromUTF8 ("<ORV1 soundFont=\"\xc3\xa9\"/>")); return juce::MemoryBlock (b.getData(), 8 + 18); }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        // Each case compares the state after a restore and a block with that of the same untouched
        // harness.
        const auto before = h.processor.getSynthState();
        restore (h.processor, c.block);
        h.process();
        EXPECT_EQ (h.processor.getSynthState(), before);
    }
}

TEST (SavedState, ALongerLengthFieldReadsTheTextThatIsThere)
{
    ProcessorHarness h;
    auto block = blockOf (editedState());
    // A length field of 2^30 is far beyond the block's size; the text that is there is read
    // anyway, as the restored level 33 shows.
    static_cast<juce::int32*> (block.getData())[1] = 1 << 30;
    restore (h.processor, block);
    EXPECT_EQ (h.processor.getSynthState().parts[2].level, 33);
}
