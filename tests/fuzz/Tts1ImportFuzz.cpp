// Feeds arbitrary bytes to the TTS-1 project scan and the settings conversion.
// Besides memory faults it traps on any converted value outside its field's
// range, since the import is the only gate between a foreign file and the
// engine.

#include "import/Tts1Converter.h"
#include "import/Tts1Scanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr size_t blockSize = 304844;

    void require (bool condition)
    {
        if (! condition)
            __builtin_trap();
    }

    bool within (int value, int lo, int hi)     { return value >= lo && value <= hi; }

    void checkRanges (const Tts1Import& import)
    {
        for (const auto& part : import.parts)
        {
            for (int value : { part.bankMsb, part.bankLsb, part.program, part.level, part.pan, part.reverb,
                               part.chorus, part.modDepth, part.portamentoTime })
                require (within (value, 0, 127));

            for (int i = 0; i < PartState::numSoundControllers; ++i)
                require (within (part.soundControllers()[i], 0, 127));

            for (int i = 0; i < PartState::numEqBands; ++i)
                require (within (part.eqGains()[i], 52, 76));

            require (within (part.coarse, 16, 112) && within (part.fine, 14, 114) && within (part.bendRange, 0, 24));

            for (const auto& note : part.drumNotes)
                require (within (note.level, 0, 127) && within (note.pan, 1, 127)
                          && within (note.coarse, 16, 112) && within (note.fine, 14, 114)
                          && within (note.reverb, 0, 127) && within (note.chorus, 0, 127));
        }

        const auto& fx = import.effects;

        for (int value : { fx.reverbTime, fx.chorusRate, fx.chorusDepth, fx.chorusFeedback, fx.chorusToReverb })
            require (within (value, 0, 127));

        require (within (fx.reverbType, 0, 8) && within (fx.chorusType, 0, 5));
        require (within (import.system.masterVolume, 0, 127) && within (import.system.masterTune, 4153, 4662)
                  && within (import.system.keyShift, -24, 24));

        for (int output : import.outputs)
            require (within (output, 0, 3));
    }

    void convertAndCheck (const juce::MemoryBlock& block)
    {
        if (const auto import = convertTts1 (block))
            checkRanges (*import);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock input (data, size);

    // The bytes as a whole project, and as a project string at every offset
    // of their first bytes.
    for (const auto& instance : findTts1Instances (input))
    {
        require (instance.data.getSize() == blockSize);
        convertAndCheck (instance.data);
    }

    for (size_t start = 0; start < size && start < 64; ++start)
    {
        auto position = start;
        const auto before = position;

        if (readProjectString (input, position))
            require (position > before && position <= size);
        else
            require (position == before);
    }

    // Inputs of a few kilobytes never make a whole record, so the bytes are
    // also laid over a valid block, once as the block itself and once after
    // an identifier so that they stand for the record's strings and head.
    // The blocks are made once for the whole run and only the bytes an input
    // wrote are cleared again: allocating and clearing a few 300 kB blocks
    // for every input would take most of the run.
    static constexpr uint8_t sizeField[] = { 0xC8, 0xA6, 0x04, 0x00 };        // 304840
    static constexpr uint8_t innerSizeField[] = { 0x9C, 0xA6, 0x04, 0x00 };   // 304796

    static juce::MemoryBlock block (blockSize, true);
    static size_t blockBytesWritten = 0;

    std::memset (block.getData(), 0, blockBytesWritten);
    blockBytesWritten = std::max (std::min (size, blockSize), sizeof (sizeField));
    std::memcpy (block.getData(), data, std::min (size, blockSize));
    block.copyFrom (sizeField, 0, sizeof (sizeField));
    convertAndCheck (block);

    // The identifier, the input, then the rest of a record.
    static const auto tail = []
    {
        juce::MemoryBlock t (blockSize, true);
        t.copyFrom (sizeField, 0, sizeof (sizeField));
        t.copyFrom (innerSizeField, 44, sizeof (innerSizeField));
        return t;
    }();

    static juce::MemoryBlock project;
    const auto projectSize = classIdTts1.size() + size + blockSize;

    project.setSize (projectSize);

    project.copyFrom (classIdTts1.data(), 0, classIdTts1.size());
    project.copyFrom (data, (int) classIdTts1.size(), size);
    project.copyFrom (tail.getData(), (int) (classIdTts1.size() + size), blockSize);

    for (const auto& instance : findTts1Instances (project))
        convertAndCheck (instance.data);

    return 0;
}
