#include "TestProductFolder.h"
#include "TemporaryFolder.h"

#include <cstdlib>

TestProductFolder::TestProductFolder (bool withDefaultBank)
{
    root = createTemporaryFolder ("orvanta-product");

    if (auto* value = std::getenv ("ORVANTA_DATA_DIR"))
    {
        hadPrevious = true;
        previous = value;
    }

    setenv ("ORVANTA_DATA_DIR", root.getFullPathName().toRawUTF8(), 1);

    if (withDefaultBank)
        SoundFontWriter::write (defaultBank(), SoundFontWriter::Bank::standard());
}

TestProductFolder::~TestProductFolder()
{
    if (hadPrevious)
        setenv ("ORVANTA_DATA_DIR", previous.toRawUTF8(), 1);
    else
        unsetenv ("ORVANTA_DATA_DIR");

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
