#include "PerformanceFile.h"
#include "SavedStateTree.h"
#include "StateXml.h"

#include <sys/stat.h>

namespace
{
    // A performance with every key of every part edited is about 250 kB. The
    // limit keeps a wrongly chosen file (a sample library, a device) from
    // being read whole into memory.
    constexpr juce::int64 maxPerformanceFileBytes = 16 * 1024 * 1024;

    std::optional<juce::String> readText (const juce::File& file)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return std::nullopt;

        juce::MemoryBlock bytes;

        // One byte beyond the limit tells a file at the limit from a longer one.
        if (in.readIntoMemoryBlock (bytes, maxPerformanceFileBytes + 1) > static_cast<size_t> (maxPerformanceFileBytes)
             || in.getStatus().failed())
            return std::nullopt;

        const auto size = static_cast<int> (bytes.getSize());

        // Zeros after the data stop the UTF-8 decoder at the end of a
        // truncated multi-byte sequence instead of past the block.
        bytes.append ("\0\0\0\0", 4);
        return juce::String::createStringFromData (bytes.getData(), size);
    }

    // Where a save lands: a symbolic link stays and the file it names (through
    // every link of a chain) is replaced. Empty for a chain that never ends.
    std::optional<juce::File> followLinks (juce::File file)
    {
        for (int depth = 0; depth < 40; ++depth)
        {
            if (! file.isSymbolicLink())
                return file;

            file = file.getLinkedTarget();
        }

        return std::nullopt;
    }
}

SynthState asPerformance (SynthState state)
{
    state.uiScale = 1.0;
    state.mute.fill (false);
    state.solo.fill (false);
    state.soundFont.clear();
    state.displayColour = 0;
    return state;
}

bool writePerformance (const SynthState& state, const juce::File& file)
{
    // A default File (a cancelled chooser) would put the temporary file in the root folder.
    if (file == juce::File())
        return false;

    const auto target = followLinks (file);

    if (! target.has_value())
        return false;

    const auto xml = synthStateToTree (asPerformance (state)).createXml();

    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream text;
    xml->writeTo (text, juce::XmlElement::TextFormat());

    // The framework's own XmlElement::writeTo (File) reports success after a
    // short write (a full disk, a file-size limit) and then replaces the
    // target with the truncated text; the size of the closed temporary file is
    // the check that every byte arrived.
    const juce::TemporaryFile temporary (*target);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != static_cast<juce::int64> (text.getDataSize()))
        return false;

    // The replacement keeps the permissions of the file it replaces (a
    // private performance stays private).
    struct stat existing {};

    if (stat (target->getFullPathName().toRawUTF8(), &existing) == 0
         && chmod (temporary.getFile().getFullPathName().toRawUTF8(), existing.st_mode & 07777) != 0)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

std::optional<SynthState> readPerformance (const juce::File& file)
{
    const auto text = readText (file);

    if (! text.has_value())
        return std::nullopt;

    const auto xml = parseStateXml (*text);

    if (xml == nullptr)
        return std::nullopt;

    if (auto state = synthStateFromTree (juce::ValueTree::fromXml (*xml)))
        return asPerformance (std::move (*state));

    return std::nullopt;
}
