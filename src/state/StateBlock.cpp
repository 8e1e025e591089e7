#include "StateBlock.h"

#include "SavedStateTree.h"
#include "StateIds.h"
#include "StateXml.h"

namespace
{
    constexpr juce::uint32 magic = 0x21324356;    // "VC2!"
}

void writeStateBlock (const SynthState& state, juce::MemoryBlock& destination, const juce::ValueTree& hostValues)
{
    auto tree = synthStateToTree (state);

    if (hostValues.isValid())
        tree.appendChild (hostValues.createCopy(), nullptr);

    const auto xml = tree.createXml();

    if (xml == nullptr)
        return;

    juce::MemoryBlock block;

    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int) magic);
        out.writeInt (0);
        xml->writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    const auto length = (juce::uint32) (block.getSize() - 9);
    static_cast<juce::uint8*> (block.getData())[4] = (juce::uint8) length;
    static_cast<juce::uint8*> (block.getData())[5] = (juce::uint8) (length >> 8);
    static_cast<juce::uint8*> (block.getData())[6] = (juce::uint8) (length >> 16);
    static_cast<juce::uint8*> (block.getData())[7] = (juce::uint8) (length >> 24);
    destination = std::move (block);
}

std::optional<SynthState> readStateBlock (const void* data, int sizeInBytes, juce::ValueTree* hostValues)
{
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    // The block comes from outside: its text is read only as far as it goes,
    // checked as UTF-8 before anything decodes it (with zeros behind it, as
    // the decoder may look past a cut sequence), and parsed by the reader
    // that refuses what the framework's parser would mishandle.
    const auto textBytes = (size_t) juce::jmin (sizeInBytes - 8, length);
    juce::MemoryBlock text (textBytes + 4, true);
    text.copyFrom (juce::addBytesToPointer (data, 8), 0, textBytes);
    const auto* chars = static_cast<const char*> (text.getData());

    if (! juce::CharPointer_UTF8::isValidString (chars, (int) textBytes))
        return {};

    const auto xml = parseStateXml (juce::String::fromUTF8 (chars, (int) textBytes));

    if (xml == nullptr)
        return {};

    const auto tree = juce::ValueTree::fromXml (*xml);
    auto state = synthStateFromTree (tree);

    if (state.has_value() && hostValues != nullptr)
        *hostValues = tree.getChildWithName (StateIds::hostValuesType);

    return state;
}
