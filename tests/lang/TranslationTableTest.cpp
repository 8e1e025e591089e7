#include "gm2/GmFamilyNames.h"
#include "lang/TranslationTable.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Lang;

TEST (TranslationTable, EveryRowIsCompleteAndKeepsWhatCallersRelyOn)
{
    std::set<std::string> keys;

    for (size_t r = 0; r < translationTable.size(); ++r)
    {
        const auto& row = translationTable[r];
        SCOPED_TRACE ("row " + std::to_string (r));

        // A row left out of the initialiser would be all null pointers.
        ASSERT_NE (row[0], nullptr);
        const std::string key = row[0];
        SCOPED_TRACE (key);

        EXPECT_TRUE (keys.insert (key).second) << "duplicate key";
        EXPECT_TRUE (std::all_of (key.begin(), key.end(), [] (char c) { return c > 0 && c < 127; })) << "key not plain ASCII";

        const auto english = juce::String (key);

        for (int l = 0; l < numLanguages; ++l)
        {
            ASSERT_NE (row[(size_t) l], nullptr) << "column " << l;
            const auto* cell = row[(size_t) l];
            SCOPED_TRACE (cell);

            ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (cell, std::numeric_limits<int>::max()));
            const auto text = juce::String::fromUTF8 (cell);
            EXPECT_TRUE (text.trim().isNotEmpty());

            // Phrases are found and replaced inside composed texts: their
            // spaces must survive translation, and so must the placeholders
            // callers replace and the bank name that translate substitutes.
            EXPECT_EQ (text.startsWithChar (' '), english.startsWithChar (' '));
            EXPECT_EQ (text.endsWithChar (' '), english.endsWithChar (' '));

            for (const char* kept : { "%1", "%2", "GeneralUser GS" })
                EXPECT_EQ (text.contains (kept), english.contains (kept)) << kept;
        }
    }
}

TEST (TranslationTable, TheFamilyNamesAreKeys)
{
    // The instrument menu translates these names; one missing from the
    // table would stay English in every language.
    std::set<std::string> keys;

    for (const auto& row : translationTable)
        keys.insert (row[0]);

    for (const auto* family : gmFamilyNames)
        EXPECT_TRUE (keys.count (family) == 1) << family;
}
