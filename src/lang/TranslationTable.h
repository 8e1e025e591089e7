#pragma once

#include "Languages.h"

#include <array>

namespace Lang
{
    inline constexpr int numTranslationRows = 144;

    /** One UI text in the six languages, in the order of languageNames;
        column 0 is the English text, which is also the key. UTF-8. */
    using TranslationRow = std::array<const char*, numLanguages>;

    /** Every UI text the editor shows, in every language. Keys are plain
        ASCII and all different; every cell is filled. Use Lang::translate,
        which also stands the build's default sound bank in for the
        "GeneralUser GS" the texts name (see Lang.h). */
    extern const std::array<TranslationRow, numTranslationRows> translationTable;
}
