/*
 * Creates a temporary folder and sets ORVANTA_DATA_DIR to its path through dataDirVariable. It can
 * optionally write the standard bank as the default bank file. writeBank and writeDamaged put
 * further files beside it, and the destructor deletes the folder with everything in it.
 */
#include "TestProductFolder.h"
#include "TemporaryFolder.h"

// root is declared before dataDirVariable, so the folder already exists and its path is known when
// the variable is built.
TestProductFolder::TestProductFolder (bool withDefaultBank)
    : root (createTemporaryFolder ("orvanta-product")),
      dataDirVariable ("ORVANTA_DATA_DIR", root.getFullPathName())
{
    if (withDefaultBank)
        SoundFontWriter::write (defaultBank(), SoundFontWriter::Bank::standard());
}

TestProductFolder::~TestProductFolder()
{
    root.deleteRecursively();
}

juce::File TestProductFolder::defaultBank() const
{
    return root.getChildFile (ORVANTA_DEFAULT_BANK_FILE);
}

juce::File TestProductFolder::writeBank (const juce::String& fileName, const SoundFontWriter::Bank& bank) const
{
    auto file = root.getChildFile (fileName);
    SoundFontWriter::write (file, bank);
    return file;
}

juce::File TestProductFolder::writeDamaged (const juce::String& fileName, SoundFontWriter::Damage damage) const
{
    auto file = root.getChildFile (fileName);
    SoundFontWriter::writeDamaged (file, damage);
    return file;
}
