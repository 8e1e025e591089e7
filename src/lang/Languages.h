#pragma once

#include <array>

namespace Lang
{
    inline constexpr int numLanguages = 6;

    //==========================================================================
    /*  The UI languages, by index: the index is what Lang::currentLanguage()
        holds and which column of the translation table it selects. The name
        (UTF-8) is shown in the language menu, the code is stored in the
        settings file and shown, upper-cased, on the language button. */

    inline constexpr std::array<const char*, numLanguages> languageNames
    {
        // 0         1            2          3          4           5
        "English",  "Français",  "Deutsch", "Español", "Italiano", "Português"
    };

    inline constexpr std::array<const char*, numLanguages> languageCodes
    {
        "en",       "fr",        "de",      "es",      "it",       "pt"
    };
}
