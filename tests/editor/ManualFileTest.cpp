#include "editor/ManualFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST (ManualFile, LanguageFileWhenPresentElseTheEnglishOne)
{
    const auto dir = createTemporaryFolder ("orvanta-manuals");
    const auto english = dir.getChildFile ("Orvanta - Manual.pdf");
    const auto german = dir.getChildFile ("Orvanta - Handbuch.pdf");

    // Nothing installed: the English path, so the message can name it.
    EXPECT_EQ (manualFile (dir, 2), english);

    english.replaceWithText ("%PDF-");
    EXPECT_EQ (manualFile (dir, 2), english);       // German falls back to English
    EXPECT_EQ (manualFile (dir, 0), english);

    german.replaceWithText ("%PDF-");
    EXPECT_EQ (manualFile (dir, 2), german);

    // A folder under the language's name is not a manual.
    dir.getChildFile ("Orvanta - Manuel.pdf").createDirectory();
    EXPECT_EQ (manualFile (dir, 1), english);

    dir.deleteRecursively();
}

TEST (ManualFile, ALanguageOutsideTheTableGetsTheEnglishName)
{
    EXPECT_EQ (manualName (6), juce::String ("Manual"));
    EXPECT_EQ (manualName (-1), juce::String ("Manual"));
}
