#include "look/LookFonts.h"

#include <gtest/gtest.h>

// The editor draws every text in the framework's default sans-serif and
// monospaced typefaces. On a machine without fonts they resolve to nothing
// and every label is blank, so both must be real fonts that hold the
// characters of the six UI languages.

namespace
{
    /** The outline of a character, or of the missing-glyph box when the
        typeface has no glyph for it. */
    juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

        juce::Path path;

        if (! glyphs.isEmpty())
            typeface.getOutlineForGlyph (glyphs.getFirst(), path);

        return path;
    }
}

TEST (DefaultTypefaces, SansAndMonospacedAreInstalledFontsWithTheLanguagesCharacters)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE (installed.isEmpty()) << "no font installed (setup.sh installs fonts-dejavu-core)";

    struct Case { const char* what; juce::Font font; };
    const Case cases[] = {
        { "regular",    LookFonts::regular (14.0f) },
        { "bold",       LookFonts::bold (14.0f) },
        { "monospaced", LookFonts::monospaced (14.0f) },
    };

    // U+0378 is unassigned: no font has it, so it draws the missing-glyph box.
    const juce::juce_wchar unassigned = 0x0378;
    const juce::String characters = juce::CharPointer_UTF8 ("Aé€ßçõ…ÄÖÜñ¿¡àèìòùâêîôûãœ«»");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto typeface = c.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (installed.contains (typeface->getName())) << "resolves to \"" << typeface->getName() << "\"";

        const auto missing = outlineOf (*typeface, unassigned);

        for (auto ch : characters)
        {
            SCOPED_TRACE (juce::String::charToString (ch).toStdString());
            const auto outline = outlineOf (*typeface, ch);
            EXPECT_FALSE (outline.isEmpty());
            EXPECT_FALSE (outline == missing) << "drawn as the missing-glyph box";
        }
    }

    EXPECT_GT (LookFonts::monospaced (14.0f).getStringWidthFloat ("Aé€ßçõ…"), 0.0f);
}

TEST (DefaultTypefaces, MonospacedFontHasEqualAdvances)
{
    // LCD values line up only in a fixed-width face.
    const auto mono = LookFonts::monospaced (12.5f);
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("MMMM"));
}
