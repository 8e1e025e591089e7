#pragma once

#include "support/ScopedEnvironmentVariable.h"
#include "support/SoundFontWriter.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** A product folder of the test's own: a temporary folder that
    ORVANTA_DATA_DIR points at for as long as the object lives, holding the
    standard test bank as the default bank. */
class TestProductFolder
{
public:
    explicit TestProductFolder (bool withDefaultBank = true);
    ~TestProductFolder();

    const juce::File& folder() const noexcept        { return root; }

    /** The default bank's file inside the folder (written or not). */
    juce::File defaultBank() const;

    /** Writes a bank into the folder and returns its file. */
    juce::File writeBank (const juce::String& fileName,
                          const SoundFontWriter::Bank& bank = SoundFontWriter::Bank::standard()) const;

    /** Writes a damaged file into the folder and returns it. */
    juce::File writeDamaged (const juce::String& fileName, SoundFontWriter::Damage damage) const;

private:
    juce::File root;
    ScopedEnvironmentVariable dataDirVariable;
};
